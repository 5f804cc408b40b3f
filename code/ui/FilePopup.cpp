#include "ui/FilePopup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/WidgetHooks.h"
#include "ui/AlertPopup.h"
#include "ui/Label.h"
#include "ui/Popup.h"
#include "ui/Button.h"
#include "ui/Table.h"
#include "ui/Window.h"
#include "util/FileSystem.h"
#include "util/NameCheck.h"

FilePopup* sharedFilePopup = nullptr;
std::string FilePopup::currentProject;
std::string FilePopup::currentSample;
ViewCallback FilePopup::loadCallback = nullptr;

namespace {

// The browser a list or a button of its panel belongs to.
FilePopup* browserOf(View* view)
{
    View* panel = view ? view->parent() : nullptr;
    return panel ? dynamic_cast<FilePopup*>(panel->parent()) : nullptr;
}

Table* addList(View* panel, const ViewRect& frame, ViewCallback callback)
{
    auto* list = new Table(frame);
    list->_scroll.visibleRows = 9;
    list->_backgroundColor = {0.0f, 0.0f, 0.0f};
    list->_callback = callback;
    panel->addChild(list);
    return list;
}

std::string selectedItem(const Table* list)
{
    const int row = int(list->value());
    return row >= 0 && row < list->itemCount() ? list->_items[std::size_t(row)] : std::string();
}

// The names the browser shows: never one that starts with a dot (a save's temporary copy, the
// old copy put aside during its swap, or anything else hidden).
std::vector<std::string> sortedListing(const std::string& folder, bool directoriesOnly)
{
    std::vector<std::string> names = listDirectoryAtPath(folder, directoriesOnly);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n.empty() || n[0] == '.'; }),
                names.end());
    std::sort(names.begin(), names.end());
    return names;
}

// A real folder (not a link) directly under the projects folder.
bool isProjectFolder(const std::string& projects, const std::string& name)
{
    if (!isSafePathComponent(name))
        return false;
    const std::string path = projects + "/" + name;
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    char resolved[PATH_MAX];
    char parent[PATH_MAX];
    if (!realpath(path.c_str(), resolved) || !realpath(projects.c_str(), parent))
        return false;
    return std::string(resolved) == std::string(parent) + "/" + name;
}

void showBrowserAgain()
{
    FilePopup* browser = sharedFilePopup;
    if (!browser)
        return;
    if (!mainWindow || mainWindow->modalPopup() != browser)
        togglePopup(browser);
    browser->setAlpha(0.5f);
}

void closeAlert()
{
    if (sharedAlertPopup && mainWindow && mainWindow->modalPopup() == sharedAlertPopup)
        togglePopup(sharedAlertPopup);
}

void confirmDeleteProject(View*, const std::string&)
{
    closeAlert();
    if (FilePopup* browser = sharedFilePopup) {
        const std::string name = FilePopup::currentProject;
        std::string why;
        const bool deleted = browser->deleteProject(name, &why);
        browser->refresh();
        if (!deleted && sharedAlertPopup) {
            // Said in the alert, which stays until it is read; the browser shows the project still.
            AlertPopup::show(sharedAlertPopup, 0, "'" + name + "' was not deleted: " + why + ".", "Project not deleted",
                             "OK", nullptr);
            return;
        }
    }
    showBrowserAgain();
}

void keepProject(View*, const std::string&)
{
    closeAlert();
    showBrowserAgain();
}

void onProjectSelected(View* list, const std::string&)
{
    FilePopup* browser = browserOf(list);
    if (!browser)
        return;
    browser->_ok->_text = "LOAD";
    browser->_ok->_callback = FilePopup::loadCallback;
    FilePopup::currentSample.clear();
    FilePopup::currentProject = selectedItem(static_cast<Table*>(list));
    browser->listSamples();
}

void exportSampleCallback(View* button, const std::string&)
{
    if (FilePopup* browser = browserOf(button))
        browser->exportSample();
}

void onSampleSelected(View* list, const std::string&)
{
    FilePopup* browser = browserOf(list);
    if (!browser)
        return;
    browser->_ok->_text = "AUDIOCOPY";
    browser->_ok->_callback = exportSampleCallback;
    FilePopup::currentSample = selectedItem(static_cast<Table*>(list));
}

void deleteSelectedCallback(View* button, const std::string&)
{
    if (FilePopup* browser = browserOf(button))
        browser->deleteSelected();
}

} // namespace

FilePopup::FilePopup(const ViewRect& frame, const std::string& documentsRoot)
    : View(frame, 1.0f)
    , _documentsRoot(documentsRoot)
{
    _backgroundColor = {0.0f, 0.0f, 0.0f};
    View* panel = addPopupPanel(this, kPanelRect);

    _projects = addList(panel, ViewRect{14, 48, 336, 243}, onProjectSelected);
    _samples = addList(panel, ViewRect{362, 48, 209, 243}, onSampleSelected);
    _ok = addPopupButton(panel, ViewRect{409, 307, 161, 40}, "OK");
    _delete = addPopupButton(panel, ViewRect{214, 307, 161, 40}, "DELETE");
    _delete->_callback = deleteSelectedCallback;
    _close = addPopupButton(panel, ViewRect{14, 307, 161, 40}, "CLOSE");

    _title = addPopupTitle(panel, ViewRect{315, 25, 216, 44}, "Save File?");
}

void FilePopup::close()
{
    hidePopup(this);
}

void FilePopup::show(FilePopup* popup, int, const std::string&, const std::string& title,
                     const std::string& okCaption, ViewCallback callback)
{
    if (!popup)
        return;
    popup->refresh();
    popup->_close->setAlpha(1.0f);
    // The project mode, also after the import mode (ImportBrowser) had the lists.
    popup->_delete->setAlpha(1.0f);
    popup->_projects->_callback = onProjectSelected;
    popup->_samples->_callback = onSampleSelected;
    popup->_title->_text = toUpperCase(title);
    popup->_ok->_text = toUpperCase(okCaption);
    popup->_close->_callback = closePopupCallback;
    popup->_ok->_callback = closePopupCallback;
    if (callback) {
        popup->_ok->_callback = callback;
        loadCallback = callback;
    }
    if (mainWindow && mainWindow->modalPopup() == popup)
        mainWindow->_modalPopup = nullptr; // shown again over itself: stays shown
    togglePopup(popup);
    popup->setAlpha(0.5f);
}

void FilePopup::refresh()
{
    _projects->clearItems();
    _samples->clearItems();
    _samples->storeValue(-1.0f);
    // Only the folders a load opens: a row it would answer with "project not found!" (a
    // "Song " with a space at its end, a save's temporary ".saving-Song") is not offered.
    _projects->_items = sortedListing(projectsFolder(), true);
    std::erase_if(_projects->_items, [](const std::string& name) { return !isProjectName(name); });
    _projects->storeValue(0.0f);
    currentProject = _projects->_items.empty() ? std::string() : _projects->_items.front();
    // No sample is chosen in the lists as shown: one chosen before (in another project, or before
    // the browser closed) must not be what DELETE removes.
    currentSample.clear();
}

void FilePopup::listSamples()
{
    _samples->clearItems();
    if (isSafePathComponent(currentProject)) {
        for (const std::string& name : sortedListing(projectsFolder() + "/" + currentProject, false))
            if (name.size() > 3 && name.find(".wav") != std::string::npos)
                _samples->_items.push_back(name);
    }
    _samples->storeValue(-1.0f);
    currentSample.clear();
}

void FilePopup::exportSample()
{
    if (!isSafePathComponent(currentProject) || !isSafePathComponent(currentSample))
        return;
    const std::string path = projectsFolder() + "/" + currentProject + "/" + currentSample;
    // Hidden first, so that the rate alert, when it comes, is the one popup on screen.
    if (mainWindow && mainWindow->modalPopup() == this)
        togglePopup(this);
    else
        hidePopup(this);
    if (widgetHooks.audioCopy)
        widgetHooks.audioCopy(path);
}

void FilePopup::deleteSelected()
{
    if (currentProject.empty())
        return;
    if (!currentSample.empty()) {
        if (isProjectFolder(projectsFolder(), currentProject) && isSafePathComponent(currentSample))
            removeFileAtPath(projectsFolder() + "/" + currentProject + "/" + currentSample);
        listSamples();
        return;
    }
    if (!sharedAlertPopup)
        return; // never removes a project without asking
    AlertPopup::show(sharedAlertPopup, 0, "", "Delete project " + currentProject + "?", "Delete",
                     confirmDeleteProject);
    sharedAlertPopup->_cancel->_callback = keepProject;
}

bool FilePopup::deleteProject(const std::string& name, std::string* why)
{
    std::string problem;
    const auto fail = [&](const std::string& reason) {
        std::printf("Project not deleted: %s\n", reason.c_str());
        if (why)
            *why = reason;
        return false;
    };
    if (!isSafePathComponent(name))
        return fail("not a project name");
    const std::string path = projectsFolder() + "/" + name;
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0)
        return fail(std::strerror(errno));
    // A save of the project cut short goes first: were it left, the next start would finish it
    // and bring part of the project back.
    if (widgetHooks.beforeProjectDelete && !widgetHooks.beforeProjectDelete(_documentsRoot, name, problem))
        return fail(problem);
    if (S_ISLNK(info.st_mode))
        return unlink(path.c_str()) == 0 || fail(std::strerror(errno)); // the link goes, never what it points to
    if (!isProjectFolder(projectsFolder(), name))
        return fail("not a project folder");
    return removeTreeAtPath(path) == 0 || fail(std::strerror(errno));
}
