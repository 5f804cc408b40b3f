// The preset browser's operations behind the panel "pad:root": the category list "pad:cats",
// the preset list "pad:presets" and the name display "pad:name" of the main page. Free
// functions of the app core on the app's window, engine, documents folder and shared
// interpreter; widgets are found by name, and a missing one is skipped. Main thread.
//
// Lists are sorted by name in byte order (the platform's folder listing), so program-change
// numbers stay the same between runs. The current patch remembers the file it was loaded
// from (or saved to); delete acts on that file only.
#pragma once

#include <string>

// Refills "pad:cats" ("." then every category folder; selection and scroll kept) and
// "pad:presets" (the ".preset" files of the selected category, scrolled to the top, no row
// selected).
void refreshPresetLists();

// Loads preset `name` of the selected category, or the init patch for "__init__". A file that
// cannot be opened gives the init patch. One that is refused (not a plain file, not Lua, failing,
// no whole preset) changes nothing, and the shared alert "Preset not loaded" names the file and
// says why. True when a file was applied.
bool loadPreset(const std::string& name);
// The start-up's load, before any patch: as loadPreset, but a refused file gives the init patch,
// as a missing one does, so that the instrument plays.
bool loadStartPreset(const std::string& name);
// The init patch, then no row selected.
void loadInitPreset();
// Writes the current patch as `name` in the selected category, refreshes, selects its row and
// shows "preset saved!". An invalid name or a failed write is shown in the shared prompt and
// writes nothing. True when written.
bool savePreset(const std::string& name);
// The "Save Preset As?" prompt holding `proposed`; Save runs savePreset with the typed name.
void askSavePresetAs(const std::string& proposed);
// The "Delete Preset?" prompt; Delete runs deletePreset.
void askDeletePreset();
// Removes the file the current patch was loaded from, refreshes, shows "Untitled". When the
// patch came from no file, nothing is removed and the name display says so.
void deletePreset();
// Clears the selections of the timbre editor "tab:editor" and of the timbre list "pad:tab".
void resetEditorSelection();

// Moves the selection of "pad:presets" and loads the preset there: previous from the first row
// or from no selection goes to the last, next after the last goes to the first, by index
// ignores an index outside the list.
void previousPresetInList();
void nextPresetInList();
void selectPresetInList(int index);

// The file of the current patch ("" when it came from no file: the init patch, a saved state).
const std::string& currentPresetFile();
// The text "pad:name" shows.
std::string shownPresetName();
// Shows `text` as the preset name; the current patch then came from no file.
void showPresetName(const std::string& text);
