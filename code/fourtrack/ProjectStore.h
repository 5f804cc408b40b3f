// Named four-track projects in the documents folder's "projects" folder: saving the working
// folder there under a name, and loading one back into the working folder. Main thread.
//
// A save never leaves a half-written project: "project.config" is written under a temporary
// name and renamed, the working folder is copied into a temporary folder beside the target,
// and that folder is swapped in by rename; the old one goes only after the swap. A load
// reads and checks the project's file before anything of the current work changes.
#pragma once

#include <string>
#include <vector>

class FourTrack;

// The save's temporary names beside the project folder "projects/NAME": the new copy being
// made, and the old one put aside during the swap.
inline constexpr const char* kProjectSavingPrefix = ".saving-";
inline constexpr const char* kProjectReplacedPrefix = ".replaced-";
// A load brings the project in beside the working project first, under its name and this.
inline constexpr const char* kProjectLoadingSuffix = ".loading";

enum class ProjectLoad { Loaded, NotFound, Unreadable };

// A name a project can be saved and loaded under: a usable user name without spaces around it
// that does not start with a dot.
bool isProjectName(const std::string& name);
// The project folder for name (a checked name) in the documents folder.
std::string projectFolder(const FourTrack& fourTrack, const std::string& name);
// False when any write failed (the old project, when there was one, is intact then).
// notSaved, when given, gets the places of clips saved without their audio (they had none).
bool saveNamedProject(FourTrack& fourTrack, const std::string& name, std::vector<std::string>* notSaved = nullptr);
// notLoaded, when given, gets the places and reasons of clips that came without their audio.
ProjectLoad loadNamedProject(FourTrack& fourTrack, const std::string& name,
                             std::vector<std::string>* notLoaded = nullptr);

// The project menu's "Load project" browser and "Save project as" prompt.
void showProjectBrowser(FourTrack& fourTrack);
void showSaveProjectPrompt(FourTrack& fourTrack);
