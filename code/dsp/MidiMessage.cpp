// Short MIDI message.
#include "dsp/MidiMessage.h"

double MidiMessage::appendTo(std::vector<uint8_t>& bytes) const
{
    bytes.push_back(status);
    bytes.push_back(data1);
    bytes.push_back(data2);
    return timestamp;
}

int MidiMessage::lengthForStatus(uint8_t status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xF0) {
        const uint8_t kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    }
    switch (status) {
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 2;
    case 0xF2: // song position
        return 3;
    case 0xF0: // system exclusive: not a short message
    case 0xF7:
        return 0;
    default:   // tune request and the real-time messages
        return 1;
    }
}
