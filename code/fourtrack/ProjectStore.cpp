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

#include <cstdio>
#include <sys/stat.h>

namespace {

bool exists(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

// Every plain file of `from` (a project folder holds no folders) into the new folder `to`;
// a take still being written is left out, and so is anything else in a file's place (a FIFO,
// a device, a link to one, a folder): such names go to notPlain, when given, so that the
// clip they stand for is named as not loaded, while the rest of the project loads. False at
// the first failure.
bool copyProjectFiles(const std::string& from, const std::string& to, std::vector<std::string>* notPlain = nullptr)
{
    if (makeDirectoriesAtPath(to, 0) != 1)
        return false;
    for (const std::string& name : listDirectoryAtPath(from, false)) {
        const std::string source = from + "/" + name;
        // A file still being written (a take, a copy) is under a temporary name; ".part" is
        // the form older versions used.
        if (isAtomicTemporaryName(name) || (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0))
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

bool isProjectName(const std::string& name)
{
    return isUsableUserName(name) && trimSpaces(name) == name && name[0] != '.';
}

// The swap, in three steps that a kill can cut anywhere; the next start finishes or undoes it
// (removeUnfinishedWrites): ".replaced-NAME" without NAME is the old copy put aside, and the
// ".saving-NAME" beside it is whole, because the swap begins only once it was written and
// synced. A ".saving-NAME" or ".replaced-NAME" beside NAME is a leftover.
bool saveNamedProject(FourTrack& ft, const std::string& name, std::vector<std::string>* notSaved)
{
    if (!isProjectName(name) || !saveProject(ft, name, notSaved))
        return false;
    const std::string projects = ft.documentsRoot + "projects";
    if (makeDirectoriesAtPath(projects, 1) != 1)
        return false;
    const std::string target = projectFolder(ft, name);
    const std::string fresh = projects + "/" + kProjectSavingPrefix + name;
    const std::string old = projects + "/" + kProjectReplacedPrefix + name;
    removeTreeAtPath(fresh);
    std::string why;
    if (!copyProjectFiles(ft.workingFolder(), fresh) || !syncTree(fresh, &why)) {
        if (!why.empty())
            std::fprintf(stderr, "project: %s\n", why.c_str());
        removeTreeAtPath(fresh);
        return false;
    }
    removeTreeAtPath(old);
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
    // The new name is on the disk before the old copy goes.
    syncFolder(projects);
    stopPointForTests("project-swap-after");
    removeTreeAtPath(old);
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
        if (!copyProjectFiles(folder, incoming, &notPlain)) {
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
    if (!saveNamedProject(*this, name, &notSaved))
        setStatus("save failed");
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
