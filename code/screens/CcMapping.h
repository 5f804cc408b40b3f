// Binding controls to CC numbers by hand: the number prompt that MIDI-learn mode opens on a
// double tap, and the chooser through which mapping files are saved and loaded. Main thread.
#pragma once

#include "ui/View.h"

#include <string>
#include <vector>

class CCPopup;
class CcParamTable;
class FileSystem;

// Learn mode's double tap on a bindable control: the shared prompt, titled "MIDI CC Mapping",
// holding the control's number ("" when unbound).
void openCcPrompt(const std::string& id, int cc);
// The prompt's OK: empty text unbinds; a leading number binds, clamped to 0..127; text without
// a leading number keeps the binding.
void onCcPromptOk(View* button, const std::string& arg);
// The prompt's text applied to the binding of id in table, as OK does. False (nothing changed)
// when id is not in the table or the text is neither empty nor starts with a number.
bool applyCcPromptText(CcParamTable& table, const std::string& id, const std::string& text);
// The number the prompt's text starts with, clamped to 0..127; false when there is none.
bool parseCcPromptNumber(const std::string& text, int& cc);
// The id the prompt edits.
const std::string& ccPromptId();

// The mapping names among folder entries: every entry whose text after its last "." is
// "mapping" (an entry without "." is compared whole), without that ending, in entry order.
std::vector<std::string> mappingNamesIn(const std::vector<std::string>& entries);
// Fills the chooser from the documents' "mappings" folder (fs: the app's when null), gives its
// buttons their callbacks and shows it.
void openCcMappingChooser(CCPopup* popup, ViewCallback load, ViewCallback save, const FileSystem* fs = nullptr);
// The setup page's SaveLoadCCMap button.
void mappingChooserCallback(View* view, const std::string& arg);
void loadMappingCallback(View* button, const std::string& arg);
void askSaveMappingCallback(View* button, const std::string& arg);
void saveMappingCallback(View* button, const std::string& arg);

// Reading and writing the mapping files: loadMapping and saveMapping (patches/MappingFile.h) in
// the documents' "mappings" folder; a test puts its own in their place. A hook left null: the
// chooser lists and closes but neither loads nor saves.
struct MappingFileHooks {
    bool (*load)(const std::string& name) = nullptr;
    // False when not saved, with the reason in *error (may be null).
    bool (*save)(const std::string& name, std::string* error) = nullptr;
};
extern MappingFileHooks mappingFileHooks;
