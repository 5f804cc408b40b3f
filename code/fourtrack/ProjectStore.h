// Named four-track projects in the documents folder's "projects" folder: saving the working
// folder there under a name, and loading one back into the working folder. Main thread.
//
// A save never leaves a half-written project: "project.config" is written under a temporary
// name and renamed, the working folder is copied into a temporary folder beside the target,
// and that folder is swapped in by rename; the old one goes only after the swap. The temporary
// folder carries a mark from the moment it has its name, so that the next start takes only
// what a save of this app left, never a folder of the same name that is the user's. A load
// reads and checks the project's file before anything of the current work changes.
#pragma once

#include "fourtrack/ProjectSaveMark.h"
#include "util/NameCheck.h"

#include <string>
#include <vector>

class FourTrack;

// The save's temporary names beside the project folder "projects/NAME": the new copy being
// made, and the old one put aside during the swap.
inline constexpr const char* kProjectSavingPrefix = ".saving-";
inline constexpr const char* kProjectReplacedPrefix = ".replaced-";
// The mark inside ".saving-NAME" (fourtrack/ProjectSaveMark.h), its first entry, naming NAME:
// the folder is one a save made. It comes along into "NAME" with the swap and is removed once the
// old copy is gone; until then it says that the ".replaced-NAME" beside it is the old copy put
// aside.
// The new ".saving-NAME" is made and marked at the top of the documents folder under this
// prefix and six letters or digits, then renamed into "projects": it never exists there
// without its mark. A leftover at the top goes with the start-up clean-up of the documents
// folder, which keeps only the layout's own entries there.
inline constexpr const char* kProjectSaveBirthPrefix = ".project-save-";
// A load brings the project in beside the working project first, under its name and this.
inline constexpr const char* kProjectLoadingSuffix = ".loading";

enum class ProjectLoad { Loaded, NotFound, Unreadable };

// The project folder for name (a name isProjectName, util/NameCheck.h, takes) in the documents
// folder.
std::string projectFolder(const FourTrack& fourTrack, const std::string& name);
// False when any write failed (the old project, when there was one, is intact then), or when
// a folder or file of the save's temporary names that is not the app's own is in the way: it
// is left as it is, and `problem` (when given) names it.
// notSaved, when given, gets the places of clips saved without their audio (they had none).
bool saveNamedProject(FourTrack& fourTrack, const std::string& name, std::vector<std::string>* notSaved = nullptr,
                      std::string* problem = nullptr);
// notLoaded, when given, gets the places and reasons of clips that came without their audio.
ProjectLoad loadNamedProject(FourTrack& fourTrack, const std::string& name,
                             std::vector<std::string>* notLoaded = nullptr);

// The project menu's "Load project" browser and "Save project as" prompt.
void showProjectBrowser(FourTrack& fourTrack);
void showSaveProjectPrompt(FourTrack& fourTrack);
