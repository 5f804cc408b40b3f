// Rules of MIDI input.
#include "dsp/MidiInputRules.h"

bool midiMessagePasses(uint8_t status, int channelSetting)
{
    // Clock tick, start and stop pass whatever the channel setting.
    if (status == 0xF8 || status == 0xFA || status == 0xFC)
        return true;
    if (channelSetting == kMidiChannelOmni || channelSetting == kMidiChannelMpe)
        return true;
    // The setting counts channels from 1 and the status low nibble from 0, so setting 3 accepts
    // 0x92.
    return channelSetting == (status & 0x0F) + 1;
}

float pitchBendFromData(uint8_t lsb, uint8_t msb)
{
    const int raw = (lsb | (msb << 7)) & 0x3FFF;
    // The 14-bit value maps to about -1..1: raw 0 gives -1, raw 8192 gives about 0.00006, and raw
    // 16383 gives just under 1.
    return static_cast<float>(raw) * 16385.0f / 134217728.0f - 1.0f;
}

RpnRegisters::Result RpnRegisters::controlChange(uint8_t controller, uint8_t value)
{
    switch (controller) {
    // Data entry MSB applies only while isNull() is false, and it clears the LSB so each new
    // coarse value starts its fine part at zero.
    case 6:
        if (isNull())
            return Result::NotRpn;
        dataMsb = value;
        dataLsb = 0;
        return Result::DataEntry;
    case 38:
        if (isNull())
            return Result::NotRpn;
        dataLsb = value;
        return Result::DataEntry;
    case 100:
        parameterLsb = value;
        return Result::Consumed;
    case 101:
        parameterMsb = value;
        return Result::Consumed;
    default:
        return Result::NotRpn;
    }
}
