// Named four-track projects in the documents folder's "projects" folder: saving the working
// folder there under a name, and loading one back into the working folder. Main thread.
//
// A save never leaves a half-written project, and never removes what it did not make: a
// project folder holds the project's own files ("project.config", "project.backup" and the clip
// files, "trk<N>_clip<M>.wav") and whatever else the user put there; a save writes only the
// project's files and replaces only those of the same names, and every other entry stays as it
// is, byte for byte. "project.config" is written under a temporary name and renamed; the
// project's files are copied into a marked folder ".saving-NAME" beside the project and synced;
// what would stop them from being moved in (a project folder that cannot be written, a disk
// mounted read-only) is looked for; then the mark says "moving in", and from that moment the
// save counts as done: each file is renamed into the project folder, made when missing, and the
// emptied folder goes last. A save that fails before that moment is undone and said as not
// saved, and nothing of it lands later; one that fails after it is said as saved, and what is
// left of it is finished by the next start, or before the project is next loaded or saved. The
// mark names the save's own folders from the moment they have their name, so that only what a
// save of this app left is ever moved or removed, never a folder of the same name that is the
// user's; it is never put into the project folder. The save holds its folder's lock while it
// runs, so that another instance's clean-up leaves a live save alone. All of this works the same
// where "projects" is a link the user made to a folder on another disk. A load takes only the
// project's own files, and reads and checks the project's file before anything of the current
// work changes.
#pragma once

#include "fourtrack/ProjectSaveMark.h"
#include "util/NameCheck.h"

#include <string>
#include <vector>

class FourTrack;

// The save's temporary name beside the project folder "projects/NAME": the copy of the
// project's files being made, and then moved in.
inline constexpr const char* kProjectSavingPrefix = ".saving-";
// The old copy put aside by the versions before, which swapped whole folders: a save still
// refuses a ".replaced-NAME" it did not make, and the start-up finishes such a swap cut short.
inline constexpr const char* kProjectReplacedPrefix = ".replaced-";
// The mark inside ".saving-NAME" (fourtrack/ProjectSaveMark.h), its first entry, naming NAME:
// the folder is one a save made; once its files are whole it says "moving in".
// The new ".saving-NAME" is made and marked at the top of the documents folder under this
// prefix and six letters or digits, then renamed into "projects": it never exists there
// without its mark. The emptied one leaves the same way, renamed back to the top under such a
// name before it is removed. A leftover at the top goes at the next start
// (removeProjectSaveLeftovers), whoever's the documents folder is.
inline constexpr const char* kProjectSaveBirthPrefix = ".project-save-";
// A load brings the project in beside the working project first, under its name and this.
inline constexpr const char* kProjectLoadingSuffix = ".loading";

enum class ProjectLoad {
    Loaded,
    NotFound,
    Unreadable,
    // An earlier save of the project counted as done but is not finished, and could not be
    // finished now: the folder holds part of it, which is not loaded.
    SaveUnfinished,
};

// What became of a save.
enum class ProjectSave {
    Saved,
    // Saved, but some of its files are still beside the project folder, in the save's marked
    // folder: the next start, or the next load or save of the name, moves them in.
    Unfinished,
    // Nothing changed in the projects folder (what the save had made is gone again).
    NotSaved,
};

// The project folder for name (a name isProjectName, util/NameCheck.h, takes) in the documents
// folder.
std::string projectFolder(const FourTrack& fourTrack, const std::string& name);
// True for a name of the project's own files: "project.config", "project.backup", and a clip
// file as the app names them, "trk<N>_clip<M>.wav" (N and M decimal). Besides these, a project
// owns the clip files its project file names. A save writes only such files and a load takes
// only those; anything else in a project folder is the user's.
bool isProjectFileName(const std::string& name);
// NotSaved when a write failed or the project folder cannot take the files (the old project,
// when there was one, is intact then), or when a folder or file of the save's temporary names
// that is not the app's own is in the way, or something that is not a plain file stands in the
// project folder where a project file goes: it is left as it is. Unfinished when the save got
// past the moment it counts as done and then failed. `problem` (when given) gets the reason in
// words for the user, e.g. "No space left on device".
// notSaved, when given, gets the places of clips saved without their audio (they had none).
ProjectSave saveNamedProject(FourTrack& fourTrack, const std::string& name,
                             std::vector<std::string>* notSaved = nullptr, std::string* problem = nullptr);
// What an earlier save of the project `name` in `documentsRoot` + "projects" (a folder, or a link
// the user made to one) left when it was cut short, settled: a save that counted as done (its
// ".saving-NAME" marked "moving in") is finished; one that did not is undone when `mayUndo`
// (unless a ".replaced-NAME" of the versions before says it was a swap, which the start
// finishes); an empty ".saving-NAME", or one holding only the unfinished write of its mark, is
// removed. A save another instance is running (it holds the folder's lock) is left to it. Nothing
// else is touched. False, with the reason, only when a save that counted as done is still not
// finished. `what`, when given, says what was done.
enum class SettledSave { Nothing, Finished, Undone, Cleared };
bool settleProjectSave(const std::string& documentsRoot, const std::string& name, bool mayUndo, std::string& why,
                       SettledSave* what = nullptr);
// The start-up's part: settleProjectSave for every ".saving-NAME" in the projects folder, undoing
// only when `mayUndo`. One line is printed for each save finished or still unfinished. Returns
// how many were undone or removed.
int finishProjectSaves(const std::string& documentsRoot, bool mayUndo);
// The start-up's part at the top of the documents folder `documentsRoot`: a save's folder made
// there ("kProjectSaveBirthPrefix" and six letters or digits) that a kill left before it was
// renamed into "projects", or on its way out. One that carries the save's mark, or is empty, or
// holds only the unfinished write of its mark, is the app's and goes, in any documents folder,
// the app's own or not; one a live save holds is left to it, and nothing else is touched.
// Returns how many went.
int removeProjectSaveLeftovers(const std::string& documentsRoot);
// Before the project `name` is deleted: its save's folder ".saving-NAME", marked for it in any
// state (one that counts as done included) or empty, goes first, so that no later start, load or
// save brings any of it back. False with the reason when it cannot go (another instance's save
// holds it, or the removal failed): the project is then left as it is.
bool dropProjectSave(const std::string& documentsRoot, const std::string& name, std::string& why);
// An earlier save of the name cut short is settled first (settleProjectSave). notLoaded, when
// given, gets the places and reasons of clips that came without their audio; problem, with
// SaveUnfinished, why the earlier save could not be finished.
ProjectLoad loadNamedProject(FourTrack& fourTrack, const std::string& name,
                             std::vector<std::string>* notLoaded = nullptr, std::string* problem = nullptr);

// The project menu's "Load project" browser and "Save project as" prompt.
void showProjectBrowser(FourTrack& fourTrack);
void showSaveProjectPrompt(FourTrack& fourTrack);
