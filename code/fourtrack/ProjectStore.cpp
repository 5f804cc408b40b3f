// Named projects: the checked save through its marked folder, the settling of a save cut short,
// the checked load, and the browser and prompt of the project menu.
#include "fourtrack/ProjectStore.h"

#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/ProjectFile.h"
#include "fourtrack/Track.h"
#include "patches/LuaState.h"
#include "ui/AlertPopup.h"
#include "ui/FilePopup.h"
#include "ui/SimpleTextBox.h"
#include "ui/Table.h"
#include "ui/Window.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/FolderLock.h"
#include "util/FolderSync.h"
#include "util/LockSupport.h"
#include "util/NameCheck.h"
#include "util/NewFileMode.h"
#include "util/StopPoint.h"
#include "util/StringUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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

// Every project file of `from` (isProjectFileName, or one of `clipFiles`, the clip files the
// project names) that is a plain file into the folder `to`, which is there already; the user's
// other entries stay where they are. A take still being written has a temporary name and is left
// out; so is anything else in a project file's place (a FIFO, a device, a link to one, a folder):
// such names go to notPlain, when given, so that the clip they stand for is named as not loaded,
// while the rest of the project loads. False at the first failure, with its reason in `why`
// (when given).
bool copyProjectFiles(const std::string& from, const std::string& to, const std::vector<std::string>& clipFiles,
                      std::vector<std::string>* notPlain = nullptr, std::string* why = nullptr)
{
    for (const std::string& name : listDirectoryAtPath(from, false)) {
        if (!isProjectFileName(name) && std::find(clipFiles.begin(), clipFiles.end(), name) == clipFiles.end())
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

// Takes the lock of the save's folder `folder` (a real folder, not a link) without waiting, as a
// save holds it while it runs, so that another instance leaves a live save alone. True when it is
// taken, or where the file system cannot lock (the folder is then worked in without the guard, and
// that is said once); false when it is not a folder or another instance's save, alive, holds it.
bool lockSaveFolder(FolderLock& lock, const std::string& folder)
{
    const FolderLockResult result = lock.acquire(folder);
    if (result == FolderLockResult::Failed && locksUnsupported(lock.lockError())) {
        sayLocksUnavailable(folder, lock.lockError());
        return true;
    }
    return result == FolderLockResult::Taken;
}

// Removes a save's folder with its mark last, so that a removal that fails on the way never
// leaves files in a folder of the save's name without the mark that proves them the app's: what
// stays is settled again later. 0 when the folder is gone.
int removeSaveFolder(const std::string& folder)
{
    for (const std::string& name : listDirectoryAtPath(folder, false)) {
        const std::string path = folder + "/" + name;
        if (name != kProjectSaveMarkName && ::unlink(path.c_str()) != 0 && errno == EISDIR)
            removeTreeAtPath(path);
    }
    ::unlink((folder + "/" + kProjectSaveMarkName).c_str());
    return ::rmdir(folder.c_str());
}

// The save's folder `fresh`, made with its mark already inside, locked by `lock` for the save: made
// and marked at the top of the documents folder, then renamed into "projects" (the lock goes with
// it).
bool makeMarkedSaveFolder(const std::string& documentsRoot, const std::string& fresh, const std::string& name,
                          FolderLock& lock, std::string& why)
{
    std::string birth = documentsRoot + kProjectSaveBirthPrefix + "XXXXXX";
    if (!::mkdtemp(birth.data())) {
        why = "cannot make a folder in " + documentsRoot + ": " + std::strerror(errno);
        return false;
    }
    ::chmod(birth.c_str(), newFolderMode());  // mkdtemp makes it private; the documents are the user's
    lockSaveFolder(lock, birth);  // nobody else knows its name yet
    if (!writeProjectSaveMark(birth, name, why)) {
        removeSaveFolder(birth);
        return false;
    }
    stopPointForTests("project-save-marked");
    if (::rename(birth.c_str(), fresh.c_str()) == 0)
        return true;
    const int code = errno;
    removeSaveFolder(birth);
    if (code != EXDEV) {
        why = "cannot make " + fresh + ": " + std::strerror(code);
        return false;
    }
    // "projects" is a link to another disk: the folder is made there, held and marked at once.
    // A kill before the mark is whole leaves it empty, or holding the mark's unfinished write: the
    // next start, load or save of the name removes it as such (settleProjectSave).
    if (::mkdir(fresh.c_str(), 0777) != 0) {
        why = "cannot make " + fresh + ": " + std::strerror(errno);
        return false;
    }
    const bool locked = lockSaveFolder(lock, fresh);
    stopPointForTests("project-save-made-there");
    if (!locked || !writeProjectSaveMark(fresh, name, why)) {
        if (why.empty())
            why = "cannot make " + fresh + ": another save holds it";
        removeSaveFolder(fresh);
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
    // "projects" on another disk: the mark goes, then the folder. A kill between the two leaves
    // the folder empty, which goes as such.
    ::unlink((saving + "/" + kProjectSaveMarkName).c_str());
    stopPointForTests("project-save-unmarked");
    ::rmdir(saving.c_str());
}

// Moves each file of the marked save folder `saving` (its mark aside) into the project folder
// `target`, made when missing, replacing files of the same names and nothing else; then the
// emptied save folder goes. The mark must say "moving in" already: the files are whole and
// synced. Never through a link: the project folder is a real folder or missing, and what is
// moved is a plain file. False with the reason at the first failure; the save folder then stays,
// marked, for the next start (or load or save of the name) to try again.
bool moveSavedFilesIn(const std::string& documentsRoot, const std::string& saving, const std::string& target,
                      std::string& why)
{
    struct stat info{};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno != ENOENT || ::mkdir(target.c_str(), 0777) != 0) {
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

// The flags that make a file or folder refuse to be replaced or changed, whoever asks
// (chattr's "i" and "a"); 0 where the file system keeps none.
int unchangeableFlags(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return 0;
    int flags = 0;  // the kernel reads and writes an int, whatever the request's name says
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = 0;
    ::close(fd);
    return flags & (FS_IMMUTABLE_FL | FS_APPEND_FL);
}

// Whether the files of `saving` can be moved into the project folder `target` (or the folder be
// made in `projects`), as far as can be known before the first one goes: anything in the project
// folder where the save puts one of its files must be a plain file (it is replaced) or nothing,
// since a folder, a link or a FIFO of that name is the user's and stays; the folder must be
// writable, not marked unchangeable, on the same disk as the save's folder, and so must every file
// replaced.
bool moveInPossible(const std::string& saving, const std::string& target, const std::string& projects,
                    std::string& why)
{
    const char* shown = target.c_str() + target.rfind('/') + 1;
    struct stat folderInfo{}, savingInfo{};
    if (::lstat(target.c_str(), &folderInfo) != 0) {
        if (::access(projects.c_str(), W_OK | X_OK) != 0) {
            why = "cannot write into the projects folder: " + std::string(std::strerror(errno));
            return false;
        }
        return true;
    }
    if (::access(target.c_str(), W_OK | X_OK) != 0) {
        why = formatString("cannot write into the folder '%s': %s", shown, std::strerror(errno));
        return false;
    }
    if (unchangeableFlags(target, true) != 0) {
        why = formatString("cannot write into the folder '%s': %s", shown, std::strerror(EPERM));
        return false;
    }
    if (::lstat(saving.c_str(), &savingInfo) == 0 && savingInfo.st_dev != folderInfo.st_dev) {
        why = formatString("the folder '%s' is on another disk than the projects folder", shown);
        return false;
    }
    for (const std::string& name : listDirectoryAtPath(saving, false)) {
        if (name == kProjectSaveMarkName)
            continue;
        const std::string there = target + "/" + name;
        struct stat info{};
        if (::lstat(there.c_str(), &info) != 0)
            continue;
        if (!S_ISREG(info.st_mode)) {
            why = formatString("'%s' in the project folder is in the way (not a plain file)", name.c_str());
            return false;
        }
        if (unchangeableFlags(there, false) != 0) {
            why = formatString("cannot replace '%s' in the folder '%s': %s", name.c_str(), shown, std::strerror(EPERM));
            return false;
        }
    }
    return true;
}

// True when the real folder `folder` holds nothing but what a write of the save's mark cut short
// leaves (the atomic writer's temporary of the mark, its writer gone), which then goes: the
// folder is empty afterwards. False when anything else is there.
bool emptyOfAllButMarkWrites(const std::string& folder)
{
    const std::string markTemporary = std::string(kProjectSaveMarkName) + ".tmp-";
    const std::vector<std::string> names = listDirectoryAtPath(folder, false);
    for (const std::string& name : names)
        if (!isAtomicTemporaryName(name) || name.compare(0, markTemporary.size(), markTemporary) != 0)
            return false;
    for (const std::string& name : names)
        if (!removeIfWriterGone(folder + "/" + name, false))
            return false;
    return true;
}

// The save's temporary names made free: what an earlier save cut short left there is settled
// (settleProjectSave; a ".replaced-NAME" of the versions before beside a marked "NAME" goes too).
// Anything else under those names is not the app's: it stays as it is, and the save does not go
// on.
bool freeSaveNames(const std::string& documentsRoot, const std::string& name, const std::string& target,
                   const std::string& fresh, const std::string& old, std::string& why)
{
    if (!settleProjectSave(documentsRoot, name, true, why))
        return false;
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

// The clip files ("trk0_clip0.wav") the four-track's clips name.
std::vector<std::string> clipFilesOf(const FourTrack& ft)
{
    std::vector<std::string> files;
    for (const Track* track : ft.tracks) {
        if (!track)
            continue;
        for (const View* view : track->clips())
            if (const auto* clip = dynamic_cast<const Clip*>(view); clip && clip->baseName().size() > 1)
                files.push_back(clip->baseName().substr(1) + ".wav");
    }
    return files;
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
    // "trk<N>_clip<M>.wav"
    const auto digitsAt = [&](size_t at) {
        size_t end = at;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9')
            ++end;
        return end - at;
    };
    if (name.compare(0, 3, "trk") != 0)
        return false;
    const size_t track = digitsAt(3);
    if (track == 0 || name.compare(3 + track, 5, "_clip") != 0)
        return false;
    const size_t clip = digitsAt(8 + track);
    return clip > 0 && name.size() == 8 + track + clip + 4 && name.compare(8 + track + clip, 4, ".wav") == 0;
}

// The steps, each of which a kill can cut: the marked ".saving-NAME" is made and filled and
// synced (the next start removes it: the old project is as it was); what would keep its files
// out of the project folder is looked for; its mark says "moving in" (from here the save counts
// as done, and the next start finishes it); each file is renamed into "NAME"; the emptied folder
// goes (moveSavedFilesIn).
ProjectSave saveNamedProject(FourTrack& ft, const std::string& name, std::vector<std::string>* notSaved,
                             std::string* problem)
{
    std::string why;
    const auto tell = [&](ProjectSave what, bool inWords) {
        if (!why.empty())
            std::fprintf(stderr, "project: %s: %s\n", what == ProjectSave::NotSaved ? "not saved" : "saved, not finished",
                         why.c_str());
        if (problem)
            *problem = inWords ? why : systemWords(why);
        return what;
    };
    if (!isProjectName(name))
        return ProjectSave::NotSaved;
    if (!saveProject(ft, name, notSaved, &why))
        return tell(ProjectSave::NotSaved, false);
    const std::string projects = ft.documentsRoot + "projects";
    if (makeDirectoriesAtPath(projects, 1) != 1) {
        struct stat info{};
        why = "cannot make " + projects + ": " +
              std::strerror(::lstat(projects.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) ? ENOTDIR : errno);
        return tell(ProjectSave::NotSaved, false);
    }
    const std::string target = projectFolder(ft, name);
    const std::string fresh = projects + "/" + kProjectSavingPrefix + name;
    const std::string old = projects + "/" + kProjectReplacedPrefix + name;
    struct stat info{};
    if (::lstat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        // A file or a link of the project's name is the user's, and is neither replaced nor
        // written through.
        why = formatString("'%s' in the projects folder is not a folder", name.c_str());
        return tell(ProjectSave::NotSaved, true);
    }
    if (!freeSaveNames(ft.documentsRoot, name, target, fresh, old, why))
        return tell(ProjectSave::NotSaved, true);
    FolderLock lock;
    if (!makeMarkedSaveFolder(ft.documentsRoot, fresh, name, lock, why))
        return tell(ProjectSave::NotSaved, false);
    stopPointForTests("project-save-made");
    if (!copyProjectFiles(ft.workingFolder(), fresh, clipFilesOf(ft), nullptr, &why) || !syncTree(fresh, &why)) {
        removeSaveFolder(fresh);
        return tell(ProjectSave::NotSaved, false);
    }
    if (!moveInPossible(fresh, target, projects, why)) {
        removeSaveFolder(fresh);
        return tell(ProjectSave::NotSaved, true);
    }
    if (!writeProjectSaveMark(fresh, name, why, true)) {
        // The mark may have landed all the same (only the folder's sync failed): then the save
        // counts as done, as the next start would take it.
        const ProjectSaveMark mark = readProjectSaveMark(fresh);
        if (mark.kind != ProjectSaveMark::Kind::Named || mark.name != name || !mark.movingIn) {
            removeSaveFolder(fresh);
            return tell(ProjectSave::NotSaved, false);
        }
        why.clear();
    }
    stopPointForTests("project-save-moving");
    // From here the save counts as done: a failure leaves the marked folder for the next start
    // (or load or save of the name) to finish.
    if (!moveSavedFilesIn(ft.documentsRoot, fresh, target, why))
        return tell(ProjectSave::Unfinished, false);
    return ProjectSave::Saved;
}

bool settleProjectSave(const std::string& documentsRoot, const std::string& name, bool mayUndo, std::string& why,
                       SettledSave* what)
{
    const std::string projects = documentsRoot + "projects";
    const std::string saving = projects + "/" + kProjectSavingPrefix + name;
    SettledSave done = SettledSave::Nothing;
    FolderLock lock;
    const bool locked = lockSaveFolder(lock, saving);
    const ProjectSaveMark mark = readProjectSaveMark(saving);
    const bool countsAsDone = mark.kind == ProjectSaveMark::Kind::Named && mark.name == name && mark.movingIn;
    if (!locked) {
        // Not there, not a real folder, or another instance's save, alive, holds it: a save that
        // counted as done is then being finished by its own instance.
        if (countsAsDone) {
            why = "another Tessaro is saving it right now";
            return false;
        }
    } else if (countsAsDone) {
        if (!moveSavedFilesIn(documentsRoot, saving, projects + "/" + name, why))
            return false;
        done = SettledSave::Finished;
    } else if (hasProjectSaveMark(saving, name)) {
        if (mayUndo && !exists(projects + "/" + kProjectReplacedPrefix + name) && removeSaveFolder(saving) == 0)
            done = SettledSave::Undone;
    } else if (emptyOfAllButMarkWrites(saving) && ::rmdir(saving.c_str()) == 0) {
        done = SettledSave::Cleared;
    }
    if (what)
        *what = done;
    return true;
}

int finishProjectSaves(const std::string& documentsRoot, bool mayUndo)
{
    const std::string projects = documentsRoot + "projects";
    const std::string prefix = kProjectSavingPrefix;
    int removed = 0;
    for (const std::string& entry : listDirectoryAtPath(projects, true)) {
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string name = entry.substr(prefix.size());
        if (!isProjectName(name))
            continue;
        std::string why;
        SettledSave what = SettledSave::Nothing;
        if (!settleProjectSave(documentsRoot, name, mayUndo, why, &what))
            std::printf("Filestructure : the save of project '%s' that was cut short is not finished yet: %s\n",
                        name.c_str(), why.c_str());
        else if (what == SettledSave::Finished)
            std::printf("Filestructure : finished the save of project '%s' that was cut short\n", name.c_str());
        else if (what != SettledSave::Nothing)
            ++removed;
    }
    return removed;
}

namespace {

// "kProjectSaveBirthPrefix" and the six letters or digits mkdtemp puts in place of "XXXXXX".
bool isSaveBirthName(const std::string& name)
{
    const size_t prefix = std::strlen(kProjectSaveBirthPrefix);
    if (name.size() != prefix + 6 || name.compare(0, prefix, kProjectSaveBirthPrefix) != 0)
        return false;
    return std::all_of(name.begin() + long(prefix), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

} // namespace

int removeProjectSaveLeftovers(const std::string& documentsRoot)
{
    int removed = 0;
    for (const std::string& name : listDirectoryAtPath(documentsRoot, true)) {
        if (!isSaveBirthName(name))
            continue;
        const std::string folder = documentsRoot + name;
        FolderLock lock;
        if (!lockSaveFolder(lock, folder))
            continue;  // a link, or a live save's
        const bool marked = readProjectSaveMark(folder).kind != ProjectSaveMark::Kind::None;
        if (marked ? removeSaveFolder(folder) == 0 : emptyOfAllButMarkWrites(folder) && ::rmdir(folder.c_str()) == 0)
            ++removed;
    }
    if (removed > 0)
        syncFolder(documentsRoot);
    return removed;
}

bool dropProjectSave(const std::string& documentsRoot, const std::string& name, std::string& why)
{
    const std::string projects = documentsRoot + "projects";
    const std::string saving = projects + "/" + kProjectSavingPrefix + name;
    if (!isProjectName(name) || !exists(saving))
        return true;
    FolderLock lock;
    const bool locked = lockSaveFolder(lock, saving);
    const bool marked = hasProjectSaveMark(saving, name);
    if (!locked) {
        // Not a real folder (then not the app's), or another instance's save, alive, holds it.
        if (!marked)
            return true;
        why = "another Tessaro is saving it right now";
        return false;
    }
    if (marked ? removeSaveFolder(saving) != 0 : emptyOfAllButMarkWrites(saving) && ::rmdir(saving.c_str()) != 0) {
        why = "cannot remove " + saving + ": " + std::strerror(errno);
        return false;
    }
    syncFolder(projects);
    return true;
}

ProjectLoad loadNamedProject(FourTrack& ft, const std::string& name, std::vector<std::string>* notLoaded,
                             std::string* problem)
{
    if (!isProjectName(name))
        return ProjectLoad::NotFound;
    // A save of the name cut short is finished first: otherwise the folder holds part of it, and
    // the next save would write the old project over the rest.
    std::string why;
    if (!settleProjectSave(ft.documentsRoot, name, true, why)) {
        std::fprintf(stderr, "project: not loaded: the last save of '%s' is not finished: %s\n", name.c_str(),
                     why.c_str());
        if (problem)
            *problem = systemWords(why);
        return ProjectLoad::SaveUnfinished;
    }
    const std::string folder = projectFolder(ft, name);
    if (!pathIsDirectory(folder))
        return ProjectLoad::NotFound;
    // The project comes in beside the working folder first; the current work is dropped only
    // once the file has been read and checked and every file has arrived.
    const std::string incoming = ft.workingFolder() + kProjectLoadingSuffix;
    bool copied = false;
    std::vector<std::string> notPlain;
    const bool applied = applyProjectFile(ft, folder + "/project.config", [&](const std::vector<std::string>& clipFiles) {
        removeTreeAtPath(incoming);
        notPlain.clear();
        if (makeDirectoriesAtPath(incoming, 0) != 1 || !copyProjectFiles(folder, incoming, clipFiles, &notPlain)) {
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
    const auto clipsNotSaved =
        [&] { return notSaved.empty() ? std::string() : ", clips not saved (no audio): " + clipPlaceList(notSaved); };
    switch (saveNamedProject(*this, name, &notSaved, &problem)) {
    case ProjectSave::NotSaved:
        // The reason is in the status line and in an alert, which stays until it is read.
        setFailureStatus(problem.empty() ? "save failed" : "save failed: " + problem);
        std::printf("Project not saved: %s\n", problem.empty() ? "the project file was not written" : problem.c_str());
        if (sharedAlertPopup)
            AlertPopup::show(sharedAlertPopup, 0,
                             "'" + name + "' was not saved" + (problem.empty() ? "." : ": " + problem + "."),
                             "Project not saved", "OK", nullptr);
        break;
    case ProjectSave::Unfinished:
        // Saved: the rest of its files wait beside the project folder and are moved in later; the
        // project is never said lost, nor the old one kept.
        setFailureStatus("project saved, not all moved in yet: " + problem + clipsNotSaved());
        std::printf("Project saved, not all moved in yet: %s\n", problem.c_str());
        if (sharedAlertPopup)
            AlertPopup::show(sharedAlertPopup, 0,
                             "'" + name + "' was saved, but not all of its files could be moved into its folder yet: " +
                                 problem + ". They are moved in at the next start, or when '" + name +
                                 "' is next loaded or saved.",
                             "Project saved", "OK", nullptr);
        break;
    case ProjectSave::Saved:
        if (!notSaved.empty())
            setFailureStatus("project saved" + clipsNotSaved());
        else
            setStatus("project successfully saved!");
        break;
    }
}

void FourTrack::onLoadProject(const std::string& name)
{
    if (name.empty())
        return;
    std::vector<std::string> notLoaded;
    std::string problem;
    switch (loadNamedProject(*this, name, &notLoaded, &problem)) {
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
    case ProjectLoad::SaveUnfinished:
        setFailureStatus("project not loaded, its last save is not finished: " + problem);
        break;
    }
}
