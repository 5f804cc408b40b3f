// A C-E-G chord as headless script lines: held for 30 frames, then released, then 5 frames
// more for its release to sound.
#pragma once

inline constexpr const char* kChordScript =
    "midi 90 3C 64 90 40 64 90 43 64\n"
    "frames 30\n"
    "midi 80 3C 00 80 40 00 80 43 00\n"
    "frames 5\n";
