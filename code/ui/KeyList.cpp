// KeyList: building the list of playable keys from the scale mask.
#include "ui/KeyList.h"

#include "util/StringUtil.h"

namespace {
const char* const kPitchClassNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}

KeyList::KeyList()
{
    rebuild();
}

int KeyList::pitchClassCount() const
{
    int n = 0;
    for (std::uint8_t b : inScale)
        n += b != 0;
    return n;
}

void KeyList::rebuild()
{
    const bool all = pitchClassCount() == 0;
    count = 0;
    for (int note = kLowestNote; note <= kHighestNote && count < kMaxKeys; ++note) {
        if (!all && !inScale[(note - kLowestNote) % 12])
            continue;
        notes[count] = note;
        names[count] = keyNoteName(note);
        ++count;
    }
}

std::string keyNoteName(int note)
{
    const int m = note - 12;
    // Floor division keeps notes below 12 (never listed) from naming a negative pitch class.
    const int pc = ((m % 12) + 12) % 12;
    const int octave = (m - pc) / 12 - 1;
    return std::string(kPitchClassNames[pc]) + intToString(octave);
}
