// Named four-track projects in the documents folder's "projects" folder: saving the working
// folder there under a name, and loading one back into the working folder. Main thread.
//
// A save never leaves a half-written project, and never removes what it did not make: a
// project folder holds the project's own files ("project.config", "project.backup" and the clip
// files, "*.wav") and whatever else the user put there; a save writes only the project's files
// and replaces only those of the same names, and every other entry stays as it is, byte for
// byte. "project.config" is written under a temporary name and renamed; the project's files are
// copied into a marked folder ".saving-NAME" beside the project and synced; then its mark says
// "moving in" and each file is renamed into the project folder, made when missing; the emptied
// folder goes last. A kill before the mark says so leaves the old project as it was (the next
// start removes the marked folder); a kill after it is finished by the next start, which moves
// the rest in. The mark names the save's own folders from the moment they have their name, so
// that the next start takes only what a save of this app left, never a folder of the same name
// that is the user's; it is never put into the project folder. A load takes only the project's
// own files, and reads and checks the project's file before anything of the current work
// changes.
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
// name before it is removed. A leftover at the top goes with the start-up clean-up of the
// documents folder, which keeps only the layout's own entries there.
inline constexpr const char* kProjectSaveBirthPrefix = ".project-save-";
// A load brings the project in beside the working project first, under its name and this.
inline constexpr const char* kProjectLoadingSuffix = ".loading";

enum class ProjectLoad { Loaded, NotFound, Unreadable };

// The project folder for name (a name isProjectName, util/NameCheck.h, takes) in the documents
// folder.
std::string projectFolder(const FourTrack& fourTrack, const std::string& name);
// True for a name of the project's own files: "project.config", "project.backup", and a clip
// file (a clip name, ProjectFile.h, and ".wav"). A save writes only such files and a load takes
// only those; anything else in a project folder is the user's.
bool isProjectFileName(const std::string& name);
// False when any write failed (the old project, when there was one, is intact then), or when
// a folder or file of the save's temporary names that is not the app's own is in the way, or
// something that is not a plain file stands in the project folder where a project file goes:
// it is left as it is. `problem` (when given) gets the reason in words for the user, e.g.
// "No space left on device".
// notSaved, when given, gets the places of clips saved without their audio (they had none).
bool saveNamedProject(FourTrack& fourTrack, const std::string& name, std::vector<std::string>* notSaved = nullptr,
                      std::string* problem = nullptr);
// The start-up's part: every save of a project in `documentsRoot` + "projects" that was cut short
// while it moved its files in is finished (their ".saving-NAME" carries the mark saying so; no
// other entry is touched). Returns how many were finished; one line each is printed.
int finishProjectSaves(const std::string& documentsRoot);
// notLoaded, when given, gets the places and reasons of clips that came without their audio.
ProjectLoad loadNamedProject(FourTrack& fourTrack, const std::string& name,
                             std::vector<std::string>* notLoaded = nullptr);

// The project menu's "Load project" browser and "Save project as" prompt.
void showProjectBrowser(FourTrack& fourTrack);
void showSaveProjectPrompt(FourTrack& fourTrack);
