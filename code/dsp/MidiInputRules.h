// Small rules of MIDI input that the engine's handler applies: the channel filter, the pitch-bend
// value and the RPN registers that set the bend range.
#pragma once

#include <cstdint>

// Input channel setting ("chanIn"): 0 = "Omni", 1..16 = one channel, 17 = "MPE".
constexpr int kMidiChannelOmni = 0;
constexpr int kMidiChannelMpe = 17;

// Clock (0xF8), start (0xFA) and stop (0xFC) always pass; any other message passes in Omni and
// MPE, or when its channel equals the setting.
bool midiMessagePasses(uint8_t status, int channelSetting);

// Bend from the two data bytes: (lsb | msb << 7) x 16385 / 2^27 - 1; 0 gives -1, 0x2000 about
// 0.00006, 0x3FFF gives 1.0.
float pitchBendFromData(uint8_t lsb, uint8_t msb);

// The RPN registers ("null" = parameter 127/127) and the data entry that sets the bend range.
struct RpnRegisters {
    enum class Result {
        NotRpn,        // an ordinary controller: goes to the CC mapping
        Consumed,      // taken by the registers, nothing else to do
        DataEntry,     // data entry while a parameter is selected: apply the bend range
    };

    uint16_t parameterMsb = 127;
    uint16_t parameterLsb = 127;
    uint16_t dataMsb = 0;
    uint16_t dataLsb = 0;

    bool isNull() const { return parameterMsb == 127 && parameterLsb == 127; }
    // Parameter 0/0: pitch-bend sensitivity.
    bool selectsBendRange() const { return parameterMsb == 0 && parameterLsb == 0; }
    // Bend range in semitones from the data registers (MSB semitones, LSB cents).
    float bendRangeSemitones() const { return static_cast<float>(dataMsb) + static_cast<float>(dataLsb) * 0.01f; }

    // Controllers 6, 38, 100 and 101; everything else is NotRpn.
    Result controlChange(uint8_t controller, uint8_t value);
};
