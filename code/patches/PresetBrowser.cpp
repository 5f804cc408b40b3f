// The preset browser's operations (see the header).
#include "patches/PresetBrowser.h"

#include "dsp/Synth.h"
#include "dsp/TimbreLoader.h"
#include "dsp/TimbreTable.h"
#include "gfx/Layout.h"
#include "patches/LuaState.h"
#include "patches/PatchGather.h"
#include "patches/PresetFiles.h"
#include "patches/WidgetPatchTarget.h"
#include "util/FileSystem.h"
#include "util/StringUtil.h"
#include "ui/AlertPopup.h"
#include "ui/SaveButton.h"
#include "ui/SimpleTextBox.h"
#include "ui/Table.h"
#include "ui/TableEditor.h"
#include "ui/TableWithCategories.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kInitPreset = "__init__";
constexpr const char* kUntitled = "Untitled";

std::string loadedFile; // the file the current patch came from; "" for none

Table* listNamed(const char* name)
{
    return mainWindow ? dynamic_cast<Table*>(mainWindow->findView(name)) : nullptr;
}

SaveButton* nameDisplay()
{
    return mainWindow ? dynamic_cast<SaveButton*>(mainWindow->findView("pad:name")) : nullptr;
}

void showMessage(const std::string& message)
{
    if (SaveButton* name = nameDisplay())
        name->showMessage(message);
}

std::string selectedCategory()
{
    const Table* cats = listNamed("pad:cats");
    if (!cats || cats->_items.empty())
        return std::string();
    const int index = int(cats->value());
    return index >= 0 && index < int(cats->_items.size()) ? cats->_items[size_t(index)] : std::string();
}


// The timbres the applied patch names that did not load (not found, or a sound file the reader
// refused), each once, in slot order.
std::string timbresNotLoaded(const Synth& synth)
{
    std::vector<std::string> seen;
    std::string names;
    for (int slot = 0; slot < kTimbreLoadedSlots; ++slot) {
        const std::string& name = synth.timbreNames[slot];
        if (name.empty() || synth.timbreLoadStates[slot] == kTimbreStateLoaded ||
            std::find(seen.begin(), seen.end(), name) != seen.end())
            continue;
        seen.push_back(name);
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

PresetReadResult readIntoApp(const std::string& path)
{
    if (!mainWindow || !mainSynth)
        return PresetReadResult{};
    WidgetPatchTarget target(*mainWindow, *mainSynth);
    PresetReadResult result = readPresetFileShared(path, target, Layout::currentPadScale());
    // A timbre that cannot be found plays silence: the name display says which, instead.
    if (result.status == PresetReadStatus::Applied) {
        const std::string missing = timbresNotLoaded(*mainSynth);
        if (!missing.empty()) {
            std::printf("Preset warning: %s: timbre not found: %s\n", path.c_str(), missing.c_str());
            std::fflush(stdout);
            showMessage("timbre not found: " + missing);
        }
    }
    return result;
}

// A preset that was refused: the alert names the file and says why. The patch and the name
// display stay as they were.
void reportRefused(const PresetReadResult& result)
{
    // The file as the documents folder holds it: "presets/Bass.preset", "presets/keys/EP.preset",
    // wherever the reason names it (after its words: "Not a preset file: presets/Bass.preset").
    std::string reason = result.reason;
    const std::string documents = mainFileSystem ? mainFileSystem->documentsPath("") : std::string();
    const auto drop = [&reason](const std::string& part, size_t keep) {
        for (size_t at = reason.find(part); !part.empty() && at != std::string::npos; at = reason.find(part, at + keep))
            reason.erase(at + keep, part.size() - keep);
    };
    drop(documents, 0);
    drop("presets/./", 8);
    std::printf("Preset not loaded: %s\n", reason.c_str());
    std::fflush(stdout);
    if (sharedAlertPopup)
        AlertPopup::show(sharedAlertPopup, 0, reason, "Preset not loaded", "OK", nullptr);
}

void closePrompt()
{
    if (sharedAlertPopup && mainWindow && mainWindow->modalPopup() == sharedAlertPopup)
        togglePopup(sharedAlertPopup);
}

void saveFromPrompt(View*, const std::string&)
{
    const std::string name = sharedAlertPopup && sharedAlertPopup->_textBox ? sharedAlertPopup->_textBox->_text
                                                                            : std::string();
    closePrompt();
    savePreset(name);
}

void deleteFromPrompt(View*, const std::string&) { deletePreset(); }

} // namespace

void refreshPresetLists()
{
    if (!mainFileSystem)
        return;
    if (Table* cats = listNamed("pad:cats")) {
        cats->clearItems();
        cats->_items = listPresetCategories(*mainFileSystem);
    }
    Table* list = listNamed("pad:presets");
    if (!list)
        return;
    list->_scroll.offset = 0.0f;
    list->clearItems();
    const std::string category = selectedCategory();
    if (!category.empty())
        list->_items = listPresetNames(*mainFileSystem, category);
    list->storeValue(-1.0f);
}

namespace {

PresetReadStatus loadNamedPreset(const std::string& name)
{
    if (!mainFileSystem)
        return PresetReadStatus::NotOpened;
    resetEditorSelection();
    const FileSystem& files = *mainFileSystem;
    if (name == kInitPreset) {
        const std::string path = files.documentsPath(std::string("presets/") + kInitPreset);
        const PresetReadResult init = readIntoApp(path);
        // Without an init patch the engine still plays the timbres its slots name.
        if (init.status != PresetReadStatus::Applied && mainSynth)
            mainSynth->loadTimbres();
        showPresetName(kUntitled);
        if (init.status == PresetReadStatus::Refused)
            reportRefused(init);
        return init.status;
    }
    const std::string path = presetFilePath(files, selectedCategory(), name);
    const PresetReadResult result = path.empty() ? PresetReadResult{} : readIntoApp(path);
    switch (result.status) {
    case PresetReadStatus::Applied:
        showPresetName(name);
        loadedFile = path;
        break;
    case PresetReadStatus::NotOpened:
        loadInitPreset();
        break;
    case PresetReadStatus::Refused:
        // Nothing of it was applied: the sound and the name stay those of the loaded patch.
        reportRefused(result);
        break;
    }
    return result.status;
}

} // namespace

bool loadPreset(const std::string& name) { return loadNamedPreset(name) == PresetReadStatus::Applied; }

bool loadStartPreset(const std::string& name)
{
    const PresetReadStatus status = loadNamedPreset(name);
    // Before it the engine had its start values, which play nothing: a refused file gives the
    // init patch, as a missing one does.
    if (status == PresetReadStatus::Refused && name != kInitPreset)
        loadInitPreset();
    return status == PresetReadStatus::Applied;
}

void loadInitPreset()
{
    loadPreset(kInitPreset);
    if (Table* list = listNamed("pad:presets"))
        list->storeValue(-1.0f);
}

bool savePreset(const std::string& name)
{
    if (!mainFileSystem || !mainWindow || !mainSynth)
        return false;
    const std::string category = selectedCategory();
    std::string error;
    if (!writePresetFile(*mainFileSystem, category, name, gatherPatch(*mainWindow, *mainSynth, name),
                         Layout::currentPadScale(), &error)) {
        std::printf("Preset not saved: %s\n", error.c_str());
        // A refused name says why in its own words; a file that could not be written is named
        // as the documents folder holds it, with the system's reason (a full disk, a read-only
        // folder).
        const std::string why =
            presetFilePath(*mainFileSystem, category, name).empty()
                ? error
                : "The file presets/" + (category == "." ? std::string() : category + "/") + name +
                      ".preset could not be written: " + systemReasonOf(error);
        if (sharedAlertPopup)
            AlertPopup::show(sharedAlertPopup, 0, why, "Preset not saved", "OK", nullptr);
        return false;
    }
    loadedFile = presetFilePath(*mainFileSystem, category, name);
    refreshPresetLists();
    if (Table* list = listNamed("pad:presets"))
        list->selectByText(name);
    if (SaveButton* display = nameDisplay())
        display->_text = name;
    showMessage("preset saved!");
    return true;
}

void askSavePresetAs(const std::string& proposed)
{
    if (sharedAlertPopup)
        AlertPopup::show(sharedAlertPopup, 1, proposed, "Save Preset As?", "Save", saveFromPrompt);
}

void askDeletePreset()
{
    if (sharedAlertPopup)
        AlertPopup::show(sharedAlertPopup, 0, "", "Delete Preset?", "Delete", deleteFromPrompt);
}

void deletePreset()
{
    closePrompt();
    if (loadedFile.empty() || !mainFileSystem) {
        showMessage("no preset file to delete");
        return;
    }
    mainFileSystem->removeFile(loadedFile);
    loadedFile.clear();
    refreshPresetLists();
    showPresetName(kUntitled);
    if (Table* list = listNamed("pad:presets"))
        list->storeValue(-1.0f);
}

void resetEditorSelection()
{
    if (!mainWindow)
        return;
    if (auto* editor = dynamic_cast<TableEditor*>(mainWindow->findView("tab:editor"))) {
        editor->_selectedSlot = -1;
        editor->_dragStartSlot = -1;
        editor->_previewedSlot = -1;
    }
    if (auto* timbres = dynamic_cast<TableWithCategories*>(mainWindow->findView("pad:tab")))
        timbres->clearSelection();
}

void selectPresetInList(int index)
{
    Table* list = listNamed("pad:presets");
    if (!list || index < 0 || index >= list->itemCount())
        return;
    list->storeValue(float(index));
    loadPreset(list->_items[size_t(index)]);
}

void previousPresetInList()
{
    const Table* list = listNamed("pad:presets");
    if (!list || list->itemCount() == 0)
        return;
    const int current = int(list->value());
    selectPresetInList(current <= 0 || current >= list->itemCount() ? list->itemCount() - 1 : current - 1);
}

void nextPresetInList()
{
    const Table* list = listNamed("pad:presets");
    if (!list || list->itemCount() == 0)
        return;
    const int current = int(list->value());
    selectPresetInList(current < 0 || current + 1 >= list->itemCount() ? 0 : current + 1);
}

const std::string& currentPresetFile() { return loadedFile; }

std::string shownPresetName()
{
    const SaveButton* display = nameDisplay();
    return display ? display->_text : std::string();
}

void showPresetName(const std::string& text)
{
    loadedFile.clear();
    if (SaveButton* display = nameDisplay())
        display->_text = text;
}
