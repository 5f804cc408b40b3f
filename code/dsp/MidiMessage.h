// One short MIDI message (status and two data bytes) with its time stamp in seconds.
#pragma once

#include <cstdint>
#include <vector>

struct MidiMessage {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    double timestamp = -1.0; // seconds; -1 = no message

    MidiMessage() = default;
    MidiMessage(uint8_t s, uint8_t d1, uint8_t d2, double t) : status(s), data1(d1), data2(d2), timestamp(t) {}

    // Appends the three bytes and returns the time stamp.
    double appendTo(std::vector<uint8_t>& bytes) const;

    // Number of bytes a channel or system message with this status carries (1..3);
    // 0 for a data byte or system exclusive.
    static int lengthForStatus(uint8_t status);
};
