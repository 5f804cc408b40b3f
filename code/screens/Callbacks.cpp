// The dedicated widget callbacks of the synth pages.
#include "screens/Callbacks.h"

#include "dsp/Synth.h"
#include "patches/PresetBrowser.h"
#include "patches/Randomizer.h"
#include "screens/PageHooks.h"
#include "screens/ParamCallback.h"
#include "screens/ScaleTable.h"
#include "ui/ScaleSlider.h"
#include "ui/Table.h"
#include "ui/Window.h"
#include "ui/XYPad.h"

#include <cmath>

// Filled by resolvePageWidgets. Its members stay null until then, and each callback below checks
// them before use.
PageWidgets pageWidgets;

void resolvePageWidgets()
{
    // A member is null when there is no main window, the view is missing, or the view is of
    // another type.
    pageWidgets.pad = mainWindow ? dynamic_cast<XYPad*>(mainWindow->findView("pad:xy")) : nullptr;
    pageWidgets.keyboard = mainWindow ? dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top")) : nullptr;
}

namespace {

// int(value) as C truncates it; a value that is not a number counts as 0.
int truncated(float value)
{
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. NaN gives 0, and infinity gives
    // ±1073741824, which is outside every index range checked below.
    if (!std::isfinite(value))
        return std::isnan(value) ? 0 : (value > 0 ? 1 << 30 : -(1 << 30));
    return int(value);
}

} // namespace

// ---- engine modes ----

void monoCallback(View* view, const std::string&)
{
    // Any non-zero value, a negative one included, turns mono on. The switches below that test > 0
    // treat negative values as off.
    if (mainSynth)
        mainSynth->setMono(view->value() != 0.0f);
}

void legatoCallback(View* view, const std::string&)
{
    if (mainSynth)
        mainSynth->setLegato(view->value() > 0.0f);
}

void phaseResetCallback(View* view, const std::string&)
{
    // A relaxed store: the flag is published on its own, with no ordering against other engine
    // data.
    if (mainSynth)
        mainSynth->phaseReset.store(view->value() > 0.0f, std::memory_order_relaxed);
}

void lfoKeyTriggerCallback(View* view, const std::string&)
{
    if (mainSynth)
        mainSynth->lfoRestart.store(view->value() > 0.0f, std::memory_order_relaxed);
}

void unisonCallback(View* view, const std::string&)
{
    // Index 0, 1 or 2 gives 1, 2 or 4 lanes. Example: 1.7 gives index 1 and so 2 lanes. Other
    // indices leave the lane count unchanged, and NaN gives index 0 and so 1 lane.
    static const int kLanes[] = {1, 2, 4};
    const int index = truncated(view->value());
    if (mainSynth && index >= 0 && index <= 2)
        mainSynth->unisonLanes.store(kLanes[index], std::memory_order_relaxed);
}

void filterModeCallback(View* view, const std::string&)
{
    // The truncated value is stored without a range check.
    if (mainSynth)
        mainSynth->filterMode.store(truncated(view->value()), std::memory_order_relaxed);
}

void holdCallback(View* view, const std::string&)
{
    // Each pageHooks member may be empty, and the callback then does nothing.
    if (pageHooks.setHold)
        pageHooks.setHold(view->value() > 0.0f);
}

void scaleLockCallback(View* view, const std::string&)
{
    if (pageHooks.setScaleLock)
        pageHooks.setScaleLock(view->value() != 0.0f);
}

// ---- XY pad and keyboard ----

void pathEditCallback(View* view, const std::string&)
{
    if (pageWidgets.pad)
        pageWidgets.pad->setPathEdit(view->value() > 0.0f);
}

void pathModeCallback(View* view, const std::string&)
{
    // The truncated mode goes to the pad without a range check here.
    if (pageWidgets.pad)
        pageWidgets.pad->setPathMode(truncated(view->value()));
}

void pathClearCallback(View*, const std::string&)
{
    if (mainSynth)
        mainSynth->clearPath();
}

void correctionCallback(View* view, const std::string&)
{
    // The raw value is stored, not truncated.
    if (pageWidgets.keyboard)
        pageWidgets.keyboard->_correction = view->value();
}

// ---- preset browsing ----

void presetSelectCallback(View* view, const std::string&)
{
    // A view that is not a Table, or an index outside the items, loads nothing.
    const auto* list = dynamic_cast<Table*>(view);
    const int index = truncated(view->value());
    if (list && index >= 0 && index < list->itemCount())
        loadPreset(list->_items[size_t(index)]);
}

void categoryCallback(View*, const std::string&)
{
    // The view's value is ignored; the lists are rebuilt from the current category.
    refreshPresetLists();
}

void previousPresetCallback(View*, const std::string&)
{
    if (pageHooks.previousPreset)
        pageHooks.previousPreset();
}

void nextPresetCallback(View*, const std::string&)
{
    if (pageHooks.nextPreset)
        pageHooks.nextPreset();
}

void newPresetCallback(View*, const std::string&)
{
    loadInitPreset();
}

void deletePresetCallback(View*, const std::string&)
{
    askDeletePreset();
}

void randomPresetCallback(View*, const std::string&)
{
    randomizePreset();
}

// Does nothing, whatever view and text it receives.
void emptyCallback(View*, const std::string&) {}

// ---- RECORD module ----

void recorderPlayCallback(View*, const std::string&)
{
    if (pageHooks.recorderTogglePlay)
        pageHooks.recorderTogglePlay();
}

void recorderRecordCallback(View*, const std::string&)
{
    if (pageHooks.recorderToggleRecord)
        pageHooks.recorderToggleRecord();
}

void recorderOverdubCallback(View* view, const std::string&)
{
    if (pageHooks.setRecorderOverdub)
        pageHooks.setRecorderOverdub(view->value() > 0.0f);
}

void recorderClearCallback(View*, const std::string&)
{
    if (pageHooks.recorderClear)
        pageHooks.recorderClear();
}

void recorderExportCallback(View*, const std::string&)
{
    // With a loop in the phrase recorder: "_clipboard.wav" in the caches folder, handed to
    // appAudioCopy. An empty recorder writes nothing.
    if (pageHooks.exportRecorderLoop)
        pageHooks.exportRecorderLoop();
}

void recorderPasteCallback(View*, const std::string&)
{
    // The pasted file replaces the loop and leaves the recorder stopped (App::loadRecorderWav).
    if (pageHooks.audioPasteToRecorder)
        pageHooks.audioPasteToRecorder();
}

// ---- scale page ----

void scaleSelectCallback(View* view, const std::string&)
{
    if (!mainScaleTable)
        return;
    // showMask follows each change, after the scale table has been updated.
    mainScaleTable->selectScale(truncated(view->value()));
    mainScaleTable->showMask();
}

void scaleRootCallback(View* view, const std::string&)
{
    if (!mainScaleTable)
        return;
    mainScaleTable->setRoot(truncated(view->value()));
    mainScaleTable->showMask();
}
