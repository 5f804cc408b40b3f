// The two MIDI activity lights: "lab:in" flashes for every message received, "lab:out" for
// every message sent, and both fade once per drawn frame.
//
// Threads: flashes come from the audio thread (received and engine-sent messages) and the main
// thread; the levels are relaxed atomics. updateMidiLights runs on the main thread.
#pragma once

#include <atomic>

class Window;

struct MidiLight {
    std::atomic<float> level{0.0f};  // brightness 0..1
    std::atomic<float> target{0.0f};
    std::atomic<float> rate{0.0f};   // 0.2 once the CC table is built
};

extern MidiLight midiInLight;
extern MidiLight midiOutLight;

// Any thread: the light's level becomes 1.
void flashMidiIn();
void flashMidiOut();

// The label alpha for a light level: the level clamped to 0.2..1, so a dark light still shows.
float midiLightAlpha(float level);

// Main thread, once per drawn frame: the labels show the levels, then each level moves toward
// its target by the rate, and the target drops to 0 (a flashed light falls by 0.8 per frame).
void updateMidiLights(Window& window);
