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

// The system's words that end a one-line reason ("cannot write PATH: No space left on device"),
// for the status line and the alert; the whole line goes to the log.
std::string systemWords(const std::string& why)
{
    const size_t at = why.rfind(": ");
    return at == std::string::npos ? why : why.substr(at + 2);
}

// Every project file (isProjectFileName) of `from` that is a plain file into the folder `to`,
// which is there already; the user's other entries stay where they are. A take still being
// written has a temporary name and is left out; so is anything else in a project file's place (a
// FIFO, a device, a link to one, a folder): such names go to notPlain, when given, so that the
// clip they stand for is named as not loaded, while the rest of the project loads. False at the
// first failure, with its reason in `why` (when given).
bool copyProjectFiles(const std::string& from, const std::string& to, std::vector<std::string>* notPlain = nullptr,
                      std::string* why = nullptr)
{
    for (const std::string& name : listDirectoryAtPath(from, false)) {
        if (!isProjectFileName(name))
            continue;
        const std::string source = from + "/" + name;
        struct stat info{};
        if (stat(source.c_str(), &info) != 0)
            continue;  // gone, or a link to nothing: as missing
        if (!S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "project: %s is not a plain file; left out\n", name.c_str());
            if (notPlain)
                notPlain->push_back(name);
            continue;
        }
        std::string failure;
        if (copyFileAtPath(source, to + "/" + name, &failure) != 0) {
            std::fprintf(stderr, "project: could not copy %s: %s\n", name.c_str(), failure.c_str());
            if (why)
                *why = failure.empty() ? "cannot copy " + name : failure;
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

// The emptied save folder `saving` goes without a moment in which a folder of its name is left
// without its mark: it is renamed over a new empty folder at the top of the documents folder
// (which the start-up clean-up removes, should a kill come first), and removed there.
void giveUpSaveFolder(const std::string& documentsRoot, const std::string& saving)
{
    std::string spare = documentsRoot + kProjectSaveBirthPrefix + "XXXXXX";
    if (::mkdtemp(spare.data())) {
        if (::rename(saving.c_str(), spare.c_str()) == 0) {
            stopPointForTests("project-save-given-up");
            removeTreeAtPath(spare);
            return;
        }
        ::rmdir(spare.c_str());
    }
    // "projects" on another file system: the mark goes, then the folder.
    ::unlink((saving + "/" + kProjectSaveMarkName).c_str());
    ::rmdir(saving.c_str());
}

// Moves each file of the marked save folder `saving` (its mark aside) into the project folder
// `target`, made when missing, replacing files of the same names and nothing else; then the
// emptied save folder goes. The mark must say "moving in" already: the files are whole and
// synced. Never through a link: the project folder is a real folder or missing, and what is
// moved is a plain file. False with the reason at the first failure; the save folder then stays,
// marked, for the next start to try again.
bool moveSavedFilesIn(const std::string& documentsRoot, const std::string& saving, const std::string& target,
                      std::string& why)
{
    struct stat info{};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno != ENOENT || ::mkdir(target.c_str(), 0755) != 0) {
            why = "cannot make " + target + ": " + std::strerror(errno);
            return false;
        }
        syncFolder(target.substr(0, target.rfind('/')));
    } else if (!S_ISDIR(info.st_mode)) {
        why = formatString("'%s' in the projects folder is not a folder", target.c_str() + target.rfind('/') + 1);
        return false;
    }
    for (const std::string& name : listDirectoryAtPath(saving, false)) {
        const std::string from = saving + "/" + name;
        if (name == kProjectSaveMarkName || isAtomicTemporaryName(name) || ::lstat(from.c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        if (::rename(from.c_str(), (target + "/" + name).c_str()) != 0) {
            why = "cannot move " + name + " into " + target + ": " + std::strerror(errno);
            return false;
        }
        stopPointForTests("project-file-moved");
    }
    if (!syncFolder(target, &why))
        return false;
    stopPointForTests("project-save-moved");
    giveUpSaveFolder(documentsRoot, saving);
    syncFolder(target.substr(0, target.rfind('/')));
    return true;
}

// Anything in the project folder where the save puts one of the files of `saving` must be a
// plain file (it is replaced) or nothing: a folder, a link or a FIFO of that name is the user's
// and stays, and the save does not go on.
bool projectFilesReplaceable(const std::string& saving, const std::string& target, std::string& why)
{
    for (const std::string& name : listDirectoryAtPath(saving, false)) {
        if (name == kProjectSaveMarkName)
            continue;
        struct stat info{};
        if (::lstat((target + "/" + name).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            why = formatString("'%s' in the project folder is in the way (not a plain file)", name.c_str());
            return false;
        }
    }
    return true;
}

// The save's temporary names made free: what an earlier save cut short left there is finished
// (a ".saving-NAME" marked as moving in) or removed (a marked ".saving-NAME" still being made; a
// ".replaced-NAME" of the versions before beside a marked "NAME"). Anything else under those
// names is not the app's: it stays as it is, and the save does not go on.
bool freeSaveNames(const std::string& documentsRoot, const std::string& name, const std::string& target,
                   const std::string& fresh, const std::string& old, std::string& why)
{
    if (hasProjectSaveMark(fresh, name)) {
        if (!readProjectSaveMark(fresh).movingIn)
            removeTreeAtPath(fresh);
        else if (!moveSavedFilesIn(documentsRoot, fresh, target, why))
            return false;
    }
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

bool isProjectFileName(const std::string& name)
{
    if (name == "project.config" || name == "project.backup")
        return true;
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".wav") != 0)
        return false;
    // Appended, not joined: gcc's -O3 inlining takes "/" + a string for an overlap.
    std::string clip(1, '/');
    clip.append(name, 0, name.size() - 4);
    return isValidClipName(clip);
}

// The steps, each of which a kill can cut: the marked ".saving-NAME" is made and filled and
// synced (the next start removes it: the old project is as it was); its mark says "moving in"
// (from here the next start finishes the save); each file is renamed into "NAME"; the emptied
// folder goes (moveSavedFilesIn).
bool saveNamedProject(FourTrack& ft, const std::string& name, std::vector<std::string>* notSaved, std::string* problem)
{
    std::string why;
    const auto fail = [&](bool inWords) {
        if (!why.empty())
            std::fprintf(stderr, "project: not saved: %s\n", why.c_str());
        if (problem)
            *problem = inWords ? why : systemWords(why);
        return false;
    };
    if (!isProjectName(name))
        return false;
    if (!saveProject(ft, name, notSaved, &why))
        return fail(false);
    const std::string projects = ft.documentsRoot + "projects";
    if (makeDirectoriesAtPath(projects, 1) != 1) {
        struct stat info{};
        why = "cannot make " + projects + ": " +
              std::strerror(::lstat(projects.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) ? ENOTDIR : errno);
        return fail(false);
    }
    const std::string target = projectFolder(ft, name);
    const std::string fresh = projects + "/" + kProjectSavingPrefix + name;
    const std::string old = projects + "/" + kProjectReplacedPrefix + name;
    struct stat info{};
    if (::lstat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        // A file or a link of the project's name is the user's, and is neither replaced nor
        // written through.
        why = formatString("'%s' in the projects folder is not a folder", name.c_str());
        return fail(true);
    }
    if (!freeSaveNames(ft.documentsRoot, name, target, fresh, old, why))
        return fail(true);
    if (!makeMarkedSaveFolder(ft.documentsRoot, fresh, name, why))
        return fail(false);
    stopPointForTests("project-save-made");
    if (!copyProjectFiles(ft.workingFolder(), fresh, nullptr, &why) || !syncTree(fresh, &why)) {
        removeTreeAtPath(fresh);
        return fail(false);
    }
    if (!projectFilesReplaceable(fresh, target, why)) {
        removeTreeAtPath(fresh);
        return fail(true);
    }
    if (!writeProjectSaveMark(fresh, name, why, true)) {
        removeTreeAtPath(fresh);
        return fail(false);
    }
    stopPointForTests("project-save-moving");
    // A failure from here leaves the marked folder for the next start (or the next save of the
    // name) to finish.
    return moveSavedFilesIn(ft.documentsRoot, fresh, target, why) || fail(false);
}

int finishProjectSaves(const std::string& documentsRoot)
{
    const std::string projects = documentsRoot + "projects";
    const std::string prefix = kProjectSavingPrefix;
    int finished = 0;
    for (const std::string& entry : listDirectoryAtPath(projects, true)) {
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string name = entry.substr(prefix.size());
        const std::string saving = projects + "/" + entry;
        const ProjectSaveMark mark = readProjectSaveMark(saving);
        if (mark.kind != ProjectSaveMark::Kind::Named || mark.name != name || !mark.movingIn)
            continue;
        std::string why;
        if (moveSavedFilesIn(documentsRoot, saving, projects + "/" + name, why)) {
            std::printf("Filestructure : finished the save of project '%s' that was cut short\n", name.c_str());
            ++finished;
        } else {
            std::printf("Filestructure : the save of project '%s' that was cut short is not finished yet: %s\n",
                        name.c_str(), why.c_str());
        }
    }
    return finished;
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
        setFailureStatus(why);
        if (sharedAlertPopup)
            AlertPopup::show(sharedAlertPopup, 0, why, "Project not saved", "OK", nullptr);
        return;
    }
    projectName = name;
    std::vector<std::string> notSaved;
    std::string problem;
    if (!saveNamedProject(*this, name, &notSaved, &problem)) {
        // The reason is in the status line and in an alert, which stays until it is read.
        setFailureStatus(problem.empty() ? "save failed" : "save failed: " + problem);
        if (sharedAlertPopup)
            AlertPopup::show(sharedAlertPopup, 0,
                             "'" + name + "' was not saved" + (problem.empty() ? "." : ": " + problem + "."),
                             "Project not saved", "OK", nullptr);
    } else if (!notSaved.empty())
        setFailureStatus("project saved, clips not saved (no audio): " + clipPlaceList(notSaved));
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
        if (notLoaded.empty())
            setStatus("project successfully loaded!");
        else
            setFailureStatus("project loaded, clips not loaded: " + clipPlaceList(notLoaded));
        break;
    case ProjectLoad::NotFound:
        setFailureStatus("project not found!");
        break;
    case ProjectLoad::Unreadable:
        setFailureStatus(luaStopRequested() ? "project not read, the app is quitting" : "project could not be read!");
        break;
    }
}
