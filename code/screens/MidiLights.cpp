// The MIDI activity lights.
#include "screens/MidiLights.h"

#include "ui/Window.h"

#include <algorithm>

MidiLight midiInLight;
MidiLight midiOutLight;

void flashMidiIn()
{
    midiInLight.level.store(1.0f, std::memory_order_relaxed);
}

void flashMidiOut()
{
    midiOutLight.level.store(1.0f, std::memory_order_relaxed);
}

float midiLightAlpha(float level)
{
    // Level 0 shows at 0.2, level 0.5 at 0.5.
    return std::clamp(level, 0.2f, 1.0f);
}

namespace {
void fade(MidiLight& light)
{
    // With rate 0.2 and target 0, a flashed level goes 1 → 0.8 → 0.64 over successive frames. The
    // target is zeroed after every step.
    const float level = light.level.load(std::memory_order_relaxed);
    const float target = light.target.load(std::memory_order_relaxed);
    light.level.store(level + (target - level) * light.rate.load(std::memory_order_relaxed), std::memory_order_relaxed);
    light.target.store(0.0f, std::memory_order_relaxed);
}
} // namespace

void updateMidiLights(Window& window)
{
    // The labels show the level before this frame's fade, so a flash appears at full brightness
    // for one frame.
    if (View* in = window.findView("lab:in"))
        in->setAlpha(midiLightAlpha(midiInLight.level.load(std::memory_order_relaxed)));
    if (View* out = window.findView("lab:out"))
        out->setAlpha(midiLightAlpha(midiOutLight.level.load(std::memory_order_relaxed)));
    fade(midiInLight);
    fade(midiOutLight);
}
