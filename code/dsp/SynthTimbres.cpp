// Synth's timbre operations: loading the eight slots (or the preview slot) into the shared
// table, and playing the preview.
#include "dsp/Synth.h"

#include "dsp/EngineRates.h"

// These checks tie the table layout to the engine's timbre constants, so a change to one side
// fails to compile.
static_assert(TimbreTableLayout::kLevels == kTimbreLevels);
static_assert(TimbreTableLayout::kSlots == kTimbreSlots);
static_assert(TimbreTableLayout::kFrames == kTimbreFrames);
static_assert(TimbreTableLayout::kRowLength == kTimbreFrameSamples);
static_assert(sizeof(TimbreTable) == sizeof(std::int16_t) * TimbreTableLayout::kTotalSize);
static_assert(Synth::kTimbreSlots == kTimbrePreviewSlot + 1);

// Re-applies the stored finder, so one set earlier reaches the new loader.
void Synth::setTimbreFolders(const std::string& documentsRoot, const std::string& cachesRoot)
{
    timbreLoader = std::make_unique<TimbreLoader>(documentsRoot, cachesRoot);
    timbreLoader->setFinder(timbreFinder);
}

// Kept so a loader created later by setTimbreFolders gets it too.
void Synth::setTimbreFinder(const TimbreFinder* finder)
{
    timbreFinder = finder;
    if (timbreLoader)
        timbreLoader->setFinder(finder);
}

void Synth::loadTimbres()
{
    const bool preview = previewing.load();
    // While previewing, only the preview slot is loaded; otherwise slots 0 to kTimbreLoadedSlots -
    // 1 are loaded.
    const int first = preview ? kTimbrePreviewSlot : 0;
    const int end = preview ? kTimbrePreviewSlot + 1 : kTimbreLoadedSlots;
    if (timbreLoader)
        timbreLoader->prepare();
    for (int slot = first; slot < end; ++slot) {
        if (timbreLoader) {
            timbreLoadStates[slot] = timbreLoader->loadSlot(slot, timbreNames[slot], timbreCategories[slot]);
        } else {
            // Without a loader, each slot is marked missing and cleared.
            timbreCategories[slot].clear();
            timbreLoadStates[slot] = kTimbreStateMissing;
            clearTimbreSlot(slot);
        }
    }
    if (!preview)
        copyTimbreSlot(kTimbreLoadedSlots - 1, kTimbrePreviewSlot);
}

void Synth::startTimbrePreview(const std::string& name)
{
    timbreNames[kTimbrePreviewSlot] = name;
    // The flag is set before loadTimbres so that only the preview slot reloads.
    previewing = true;
    timbrePreview.start(SR);
    loadTimbres();
}

void Synth::stopTimbrePreview()
{
    timbrePreview.stop();
    previewing = false;
}

void Synth::renderTimbrePreview(float& left, float& right)
{
    timbrePreview.render(left, right, mixTable);
}
