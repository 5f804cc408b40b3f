// KeyList: the on-screen keyboard's playable keys, the notes 24..95 whose pitch class is in the
// scale mask (every note while the mask is empty).
//
// Main thread only. The scale table, the scale editor's note switches and the preset reader write
// the mask directly and then call rebuild.
#pragma once

#include <cstdint>
#include <string>

struct KeyList {
    static constexpr int kMaxKeys = 72;
    static constexpr int kLowestNote = 24;  // "C0"
    static constexpr int kHighestNote = 95; // "B5"

    // Clears the mask and lists every note.
    KeyList();
    // Lists the notes whose pitch class has a non-zero mask byte, ascending.
    void rebuild();
    // Number of pitch classes set in the mask (0 when it is empty).
    int pitchClassCount() const;

    std::uint8_t inScale[12] = {}; // index = pitch class, C = 0
    std::string names[kMaxKeys];
    int notes[kMaxKeys] = {};
    int count = 0;
};

// Display name of a MIDI note: "C0" for 24, "C3" for 60, "B5" for 95.
std::string keyNoteName(int note);
