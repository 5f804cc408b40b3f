// Tests of the MIDI input rules: channel filter, bend value, RPN registers.
#include "dsp/MidiInputRules.h"

#include <gtest/gtest.h>

namespace {

TEST(MidiInputRules, ChannelFilter)
{
    struct Case { uint8_t status; int setting; bool passes; };
    const Case cases[] = {
        {0x94, 5, true},  {0x95, 5, false}, {0xF8, 5, true}, {0xFA, 9, true}, {0xFC, 16, true},
        {0xFB, 5, false}, // continue is not among the always-passing messages
        {0x9F, kMidiChannelOmni, true}, {0x93, kMidiChannelMpe, true}, {0xB0, 1, true}, {0xBF, 16, true},
        {0xBF, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(midiMessagePasses(c.status, c.setting), c.passes) << std::hex << int(c.status) << " " << std::dec << c.setting;
}

TEST(MidiInputRules, PitchBendValues)
{
    EXPECT_FLOAT_EQ(pitchBendFromData(0x00, 0x00), -1.0f);
    EXPECT_NEAR(pitchBendFromData(0x00, 0x40), 0.00006f, 0.00001f);
    EXPECT_GT(pitchBendFromData(0x00, 0x40), 0.0f);
    EXPECT_NEAR(pitchBendFromData(0x7F, 0x7F), 1.0f, 1e-6f);
    EXPECT_NEAR(pitchBendFromData(0xFF, 0xFF), 1.0f, 1e-6f); // stray high bits do not leave the range
}

TEST(MidiInputRules, RpnSetsTheBendRange)
{
    using R = RpnRegisters::Result;
    RpnRegisters rpn;
    EXPECT_TRUE(rpn.isNull());
    EXPECT_EQ(rpn.controlChange(6, 12), R::NotRpn); // null registers: an ordinary controller
    EXPECT_EQ(rpn.controlChange(38, 3), R::NotRpn);
    EXPECT_EQ(rpn.controlChange(101, 0), R::Consumed);
    EXPECT_EQ(rpn.controlChange(100, 0), R::Consumed);
    EXPECT_TRUE(rpn.selectsBendRange());
    EXPECT_EQ(rpn.controlChange(6, 12), R::DataEntry);
    EXPECT_FLOAT_EQ(rpn.bendRangeSemitones(), 12.0f);
    EXPECT_EQ(rpn.controlChange(38, 50), R::DataEntry);
    EXPECT_FLOAT_EQ(rpn.bendRangeSemitones(), 12.5f);
    EXPECT_EQ(rpn.controlChange(6, 2), R::DataEntry); // MSB clears the LSB
    EXPECT_FLOAT_EQ(rpn.bendRangeSemitones(), 2.0f);
    EXPECT_EQ(rpn.controlChange(7, 2), R::NotRpn);
    // Another parameter selected: data entry is consumed but does not select the bend range.
    rpn.controlChange(100, 1);
    EXPECT_EQ(rpn.controlChange(6, 40), R::DataEntry);
    EXPECT_FALSE(rpn.selectsBendRange());
}

} // namespace
