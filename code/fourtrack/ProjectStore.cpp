// Named projects: the checked save with its folder swap, the checked load, and the browser
// and prompt of the project menu.
#include "fourtrack/ProjectStore.h"

#include "fourtrack/FourTrack.h"
#include "fourtrack/ProjectFile.h"
#include "patches/LuaState.h"
#include "ui/AlertPopup.h"
#include "ui/FilePopup.h"
#include "ui/SimpleTextBox.h"
#include "ui/Table.h"
#include "ui/Window.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/FolderSync.h"
#include "util/NameCheck.h"
#include "util/StopPoint.h"
#include "util/StringUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

// Every plain file of `from` (a project folder holds no folders) into the folder `to`, which
// is there already; a take still being written is left out, and so is a save's mark and
// anything else in a file's place (a FIFO, a device, a link to one, a folder): such names go
// to notPlain, when given, so that the clip they stand for is named as not loaded, while the
// rest of the project loads. False at the first failure.
bool copyProjectFiles(const std::string& from, const std::string& to, std::vector<std::string>* notPlain = nullptr)
{
    for (const std::string& name : listDirectoryAtPath(from, false)) {
        const std::string source = from + "/" + name;
        // A file still being written (a take, a copy) is under a temporary name; ".part" is
        // the form older versions used.
        if (isAtomicTemporaryName(name) || (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) ||
            name == kProjectSaveMarkName)
            continue;
        struct stat info{};
        if (stat(source.c_str(), &info) != 0)
            continue;  // gone, or a link to nothing: as missing
        if (!S_ISREG(info.st_mode)) {
            if (!S_ISDIR(info.st_mode))
                std::fprintf(stderr, "project: %s is not a plain file; left out\n", name.c_str());
            if (notPlain)
                notPlain->push_back(name);
            continue;
        }
        if (copyFileAtPath(source, to + "/" + name) != 0) {
            std::fprintf(stderr, "project: could not copy %s\n", name.c_str());
            return false;
        }
        stopPointForTests("project-file-copied");
    }
    return true;
}

// The save's folder `fresh`, made with its mark already inside: made and marked at the top of
// the documents folder, then renamed into "projects" (see kProjectSaveBirthPrefix).
bool makeMarkedSaveFolder(const std::string& documentsRoot, const std::string& fresh, const std::string& name,
                          std::string& why)
{
    std::string birth = documentsRoot + kProjectSaveBirthPrefix + "XXXXXX";
    if (!::mkdtemp(birth.data())) {
        why = "cannot make a folder in " + documentsRoot + ": " + std::strerror(errno);
        return false;
    }
    ::chmod(birth.c_str(), 0755);  // mkdtemp makes it private; the documents are the user's
    if (!writeProjectSaveMark(birth, name, why)) {
        removeTreeAtPath(birth);
        return false;
    }
    stopPointForTests("project-save-marked");
    if (::rename(birth.c_str(), fresh.c_str()) == 0)
        return true;
    const int code = errno;
    removeTreeAtPath(birth);
    if (code != EXDEV) {
        why = "cannot make " + fresh + ": " + std::strerror(code);
        return false;
    }
    // "projects" is a link to another file system: the folder is made there and marked at once.
    // A kill between the two leaves an empty folder without the mark, which stays (nothing is
    // ever removed through such a link at start-up anyway).
    if (::mkdir(fresh.c_str(), 0755) != 0) {
        why = "cannot make " + fresh + ": " + std::strerror(errno);
        return false;
    }
    if (!writeProjectSaveMark(fresh, name, why)) {
        removeTreeAtPath(fresh);
        return false;
    }
    return true;
}

// The save's temporary names made free: what an earlier save cut short left there (a marked
// ".saving-NAME"; a ".replaced-NAME" beside a marked "NAME") is removed. Anything else under
// those names is not the app's: it stays as it is, and the save does not go on.
bool freeSaveNames(const std::string& name, const std::string& target, const std::string& fresh, const std::string& old,
                   std::string& why)
{
    if (hasProjectSaveMark(fresh, name))
        removeTreeAtPath(fresh);
    struct stat info{};
    if (hasProjectSaveMark(target, name) && lstat(old.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        removeTreeAtPath(old);
    for (const std::string* path : {&fresh, &old}) {
        if (exists(*path)) {
            // Formatted, not joined: gcc's -O3 inlining takes the joined strings for an overlap.
            why = formatString("'%s' in the projects folder is in the way", path->c_str() + path->rfind('/') + 1);
            return false;
        }
    }
    return true;
}

void onSaveButton(View* button, const std::string&)
{
    closePopupCallback(button, "");
    if (mainFourTrack && sharedAlertPopup)
        mainFourTrack->onSaveProject(sharedAlertPopup->_textBox->_text);
}

void onLoadButton(View* button, const std::string&)
{
    closePopupCallback(button, "");
    if (mainFourTrack)
        mainFourTrack->onLoadProject(FilePopup::currentProject);
}

}  // namespace

std::string projectFolder(const FourTrack& ft, const std::string& name)
{
    return ft.documentsRoot + "projects/" + name;
}

// The swap, in three steps that a kill can cut anywhere; the next start finishes or undoes it
// (removeUnfinishedWrites): ".replaced-NAME" without NAME is the old copy put aside when the
// marked ".saving-NAME" is beside it, which is whole then, because the swap begins only once it
// was written and synced; ".replaced-NAME" beside a marked NAME is the old copy not yet
// removed. A marked ".saving-NAME" without ".replaced-NAME" is a save that never reached its
// swap, and a marked NAME alone one whose mark was not yet removed. An entry of those names
// that does not carry the mark so is not the app's, and nothing touches it.
bool saveNamedProject(FourTrack& ft, const std::string& name, std::vector<std::string>* notSaved, std::string* problem)
{
    if (!isProjectName(name) || !saveProject(ft, name, notSaved))
        return false;
    const std::string projects = ft.documentsRoot + "projects";
    if (makeDirectoriesAtPath(projects, 1) != 1)
        return false;
    const std::string target = projectFolder(ft, name);
    const std::string fresh = projects + "/" + kProjectSavingPrefix + name;
    const std::string old = projects + "/" + kProjectReplacedPrefix + name;
    std::string why;
    if (!freeSaveNames(name, target, fresh, old, why)) {
        std::fprintf(stderr, "project: not saved: %s\n", why.c_str());
        if (problem)
            *problem = why;
        return false;
    }
    if (!makeMarkedSaveFolder(ft.documentsRoot, fresh, name, why)) {
        std::fprintf(stderr, "project: %s\n", why.c_str());
        return false;
    }
    stopPointForTests("project-save-made");
    if (!copyProjectFiles(ft.workingFolder(), fresh) || !syncTree(fresh, &why)) {
        if (!why.empty())
            std::fprintf(stderr, "project: %s\n", why.c_str());
        removeTreeAtPath(fresh);
        return false;
    }
    const bool hadOld = exists(target);
    stopPointForTests("project-swap-before");
    if (hadOld && renamePath(target, old) != 0) {
        removeTreeAtPath(fresh);
        return false;
    }
    stopPointForTests("project-swap-between");
    if (renamePath(fresh, target) != 0) {
        if (hadOld)
            renamePath(old, target);
        removeTreeAtPath(fresh);
        return false;
    }
    // The new name is on the disk before the old copy goes, and the old copy is gone before the
    // mark that tells it apart.
    syncFolder(projects);
    stopPointForTests("project-swap-after");
    removeTreeAtPath(old);
    syncFolder(projects);
    stopPointForTests("project-swap-unmark");
    // An old copy that would not go keeps the mark beside it, for the next start to try again.
    if (!exists(old)) {
        removeFileAtPath(target + "/" + kProjectSaveMarkName);
        syncFolder(target);
    }
    return true;
}

ProjectLoad loadNamedProject(FourTrack& ft, const std::string& name, std::vector<std::string>* notLoaded)
{
    if (!isProjectName(name))
        return ProjectLoad::NotFound;
    const std::string folder = projectFolder(ft, name);
    if (!pathIsDirectory(folder))
        return ProjectLoad::NotFound;
    // The project comes in beside the working folder first; the current work is dropped only
    // once the file has been read and checked and every file has arrived.
    const std::string incoming = ft.workingFolder() + kProjectLoadingSuffix;
    bool copied = false;
    std::vector<std::string> notPlain;
    const bool applied = applyProjectFile(ft, folder + "/project.config", [&] {
        removeTreeAtPath(incoming);
        notPlain.clear();
        if (makeDirectoriesAtPath(incoming, 0) != 1 || !copyProjectFiles(folder, incoming, &notPlain)) {
            removeTreeAtPath(incoming);
            return false;
        }
        copied = true;
        ft.resetProject(false);
        removeTreeAtPath(ft.workingFolder());
        if (renamePath(incoming, ft.workingFolder()) != 0) {
            ft.clearWorkingFolder();
            return false;
        }
        return true;
    }, notLoaded, &notPlain);
    if (!applied && !copied)
        removeTreeAtPath(incoming);
    return applied ? ProjectLoad::Loaded : ProjectLoad::Unreadable;
}

void showProjectBrowser(FourTrack& ft)
{
    if (!sharedFilePopup)
        return;
    FilePopup::show(sharedFilePopup, 1, "", "PROJECTS               SAMPLES", "Load", onLoadButton);
    if (sharedFilePopup->_projects && sharedFilePopup->_projects->selectByText(ft.projectName) >= 0)
        FilePopup::currentProject = ft.projectName;
}

void showSaveProjectPrompt(FourTrack& ft)
{
    if (sharedAlertPopup)
        AlertPopup::show(sharedAlertPopup, 1, ft.projectName, "Save Project As?", "Save", onSaveButton);
}

void FourTrack::onSaveProject(const std::string& text)
{
    const std::string name = trimSpaces(text);
    std::string why = userNameProblem(name);
    if (why.empty() && name[0] == '.')
        // Hidden from the browser, and the form of the save's own temporary names.
        why = "A project name cannot start with a dot.";
    if (!why.empty()) {
        // A name that cannot be one folder saves nothing, and the alert says which rule it broke.
        std::printf("Project not saved: %s\n", why.c_str());
        setStatus(why);
        if (sharedAlertPopup)
            AlertPopup::show(sharedAlertPopup, 0, why, "Project not saved", "OK", nullptr);
        return;
    }
    projectName = name;
    std::vector<std::string> notSaved;
    std::string problem;
    if (!saveNamedProject(*this, name, &notSaved, &problem))
        setStatus(problem.empty() ? "save failed" : "save failed: " + problem);
    else if (!notSaved.empty())
        setStatus("project saved, clips not saved (no audio): " + clipPlaceList(notSaved));
    else
        setStatus("project successfully saved!");
}

void FourTrack::onLoadProject(const std::string& name)
{
    if (name.empty())
        return;
    std::vector<std::string> notLoaded;
    switch (loadNamedProject(*this, name, &notLoaded)) {
    case ProjectLoad::Loaded:
        projectName = name;
        setStatus(notLoaded.empty() ? "project successfully loaded!"
                                    : "project loaded, clips not loaded: " + clipPlaceList(notLoaded));
        break;
    case ProjectLoad::NotFound:
        setStatus("project not found!");
        break;
    case ProjectLoad::Unreadable:
        setStatus(luaStopRequested() ? "project not read, the app is quitting" : "project could not be read!");
        break;
    }
}
