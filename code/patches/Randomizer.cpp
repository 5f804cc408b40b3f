// The random patch (see the header).
#include "patches/Randomizer.h"

#include "dsp/Synth.h"
#include "util/UserDefaults.h"
#include "ui/Envelope.h"
#include "ui/ModMatrix.h"
#include "ui/TableEditor.h"
#include "ui/TableWithCategories.h"
#include "ui/Window.h"
#include "ui/XYPad.h"
#include "util/Mutex.h"

#include <cstdlib>
#include <mutex>

namespace {

constexpr const char* kDestinations[] = {
    "filter-frequency", "filter-resonance", "filter-amount", "filter-drive", "orbit-rate",
    "orbit-x-amount",   "orbit-y-amount",   "path-rate",     "path-origin",  "lfo-rate",
    "lfo-shape",        "thick-detune",     "pitch-1-semitone", "pitch-5-semitone", "volume"};
constexpr const char* kSources[] = {"off", "lfo", "mod", "position-x", "position-y", "path-width"};
constexpr const char* kControls[] = {"off", "poly-pressure", "velocity", "key-pitch", "mod-wheel", "pitch-bend"};

// Caps the category draws for one slot: when every category is empty or skipped, the slot keeps
// its timbre after 1000 draws instead of looping forever.
constexpr int kTriesPerSlot = 1000;

int draw()
{
    return std::rand();
}

float fraction()
{
    // Gives 0 to 16383/16384 in steps of 1/16384, so the result is in [0, 1) and never reaches 1;
    // for example a draw of 8192 gives 0.5.
    return float(draw() % 16384) / 16384.0f;
}

View* viewNamed(const char* name)
{
    return mainWindow ? mainWindow->findView(name) : nullptr;
}

void set(const char* name, float value)
{
    if (View* view = viewNamed(name))
        view->setValue(value);
}

void setFraction(const char* name)
{
    const float value = fraction();
    set(name, value);
}

void setDraw(const char* name, int modulus)
{
    // The widget gets a whole step from 0 to modulus − 1; for example modulus 3 gives 0, 1 or 2.
    const int value = draw() % modulus;
    set(name, float(value));
}

void clearTimbreSelection()
{
    if (auto* editor = dynamic_cast<TableEditor*>(viewNamed("tab:editor")))
        editor->resetSelection();
    if (auto* list = dynamic_cast<TableWithCategories*>(viewNamed("pad:tab")))
        list->clearSelection();
}

void randomTimbres()
{
    auto* list = dynamic_cast<TableWithCategories*>(viewNamed("pad:tab"));
    const int categories = list ? int(list->_categories.size()) : 0;
    for (int slot = 0; slot < Synth::kTimbreSlots && slot < 8; ++slot) {
        // Without categories there is nothing to draw from: every slot keeps its timbre.
        if (categories == 0)
            continue;
        for (int failures = 0; failures < kTriesPerSlot; ++failures) {
            // Each try draws a category; a try that finds a usable category draws once more for
            // the timbre inside it.
            const TableWithCategories::Row* category = list->_categories[size_t(draw() % categories)];
            // A category whose user default "Skips" reads "true" is never drawn from, and neither
            // is an empty one; both cost a try.
            if (category->children.empty() || readUserDefault(category->name, "Skips") == "true")
                continue;
            const int t = draw() % int(category->children.size());
            if (mainSynth)
                mainSynth->timbreNames[slot] = category->children[size_t(t)]->name;
            break;
        }
    }
}

void randomEnvelope(const char* name)
{
    const float a = fraction();
    const float d = fraction();
    const float s = fraction();
    const float r = fraction();
    if (auto* envelope = dynamic_cast<Envelope*>(viewNamed(name)))
        envelope->setValue(a, d, s, r);
}

void randomMatrix()
{
    auto* matrix = dynamic_cast<ModMatrix*>(viewNamed("matrix"));
    for (int row = 0; row < 4; ++row) {
        // All five values are drawn before the matrix check, so the rand() sequence, and with it
        // every later draw, is the same whether or not the matrix widget exists.
        const char* source = kSources[draw() % 6];
        const float sourceAmount = fraction();
        const char* control = kControls[draw() % 6];
        const float controlAmount = fraction();
        const char* destination = kDestinations[draw() % 15];
        if (!matrix)
            continue;
        matrix->setCellText(row, 0, source);
        matrix->setCellValue(row, 1, sourceAmount);
        matrix->setCellText(row, 2, control);
        matrix->setCellValue(row, 3, controlAmount);
        matrix->setCellText(row, 4, destination);
    }
}

void randomPath()
{
    // Between 0 and 14 points, each taking three draws.
    const int n = draw() % 15;
    if (!mainSynth) {
        // Without an engine the same 3 × n draws are still used up, so the rand() state after this
        // call matches the case with an engine.
        for (int i = 0; i < 3 * n; ++i)
            draw();
        return;
    }
    mainSynth->clearPath();
    for (int i = 0; i < n; ++i) {
        // x falls in [−300, 300) and y in [−200, 200); width in [0, 2). A draw of 8192 gives x 0,
        // y 0 and width 1.
        const float x = float(draw() % 16384) * 600.0f / 16384.0f - 300.0f;
        const float y = float(draw() % 16384) * 400.0f / 16384.0f - 200.0f;
        const float width = float(draw() % 16384) / 8192.0f;
        mainSynth->appendPathPoint(x, y, width);
    }
}

} // namespace

void randomizePreset()
{
    clearTimbreSelection();
    // Filter.
    setDraw("fil:hp", 3);
    setFraction("fil:cutoff");
    setFraction("fil:res");
    setFraction("fil:amt");
    setFraction("fil:drive");
    // Path.
    setDraw("bpm:path", 2);
    setDraw("pth:ping", 3);
    setFraction("pth:rate");
    // Orbit.
    setDraw("bpm:orbit", 2);
    setFraction("lfo:rate");
    setFraction("lfo:amtx");
    setFraction("lfo:amty");
    // Thick: crushed in about one patch of four.
    set("amp:crush", 1.0f);
    if (draw() % 100 <= 24)
        setFraction("amp:crush");
    setFraction("amp:drive");
    setFraction("uni:detune");
    setDraw("uni:num", 3);
    // Delay.
    setDraw("bpm:delay", 2);
    setFraction("del:time");
    setFraction("del:feed");
    setFraction("del:mix");
    // Timbres.
    randomTimbres();
    // The names were only stored by randomTimbres; this step is what makes the engine take them
    // up.
    if (mainSynth)
        mainSynth->loadTimbres();
    // LFO.
    setDraw("bpm:mlfo", 2);
    // The engine's flag is stored directly and the widget then gets the same value, so both agree.
    const bool keyTrigger = (draw() & 1) != 0;
    if (mainSynth)
        mainSynth->lfoRestart.store(keyTrigger, std::memory_order_relaxed);
    set("mlfo:reset", keyTrigger ? 1.0f : 0.0f);
    setFraction("mlfo:rate");
    setFraction("mlfo:shape");
    // Envelopes.
    randomEnvelope("amp:adsr");
    randomEnvelope("fil:adsr");
    randomEnvelope("env:adsr");
    randomMatrix();
    // XY pad: the origin where a new patch starts, then a random path around it.
    if (auto* pad = dynamic_cast<XYPad*>(viewNamed("pad:xy"))) {
        if (mainSynth) {
            // The origin moves while the engine's event mutex is held; without an engine there is
            // no mutex to take.
            std::lock_guard<Mutex> lock(mainSynth->eventMutex());
            pad->placeOrigin(314.0f, 180.0f);
        } else {
            pad->placeOrigin(314.0f, 180.0f);
        }
    }
    randomPath();
}
