// The per-voice display copy the engine publishes at the end of each block.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using enginetest::note;

TEST(VoiceDisplay, EachBlockCopiesTheShownStateOfEveryVoice)
{
    // Resets the audio rates so that rates set by earlier tests do not carry over into this one.
    resetAudioRatesToDefaults();
    Synth synth;
    // Polyphonic without legato, so each of the two notes takes its own voice; the checks below
    // expect note 64 in voice 1.
    synth.mono = false;
    synth.legato = false;
    enginetest::setPlainPatch(synth);

    NoteStart pen = note(0x030000 | (64 << 8), 64);
    pen.stylus = true;
    pen.pressure = 0.6f;
    synth.noteOn(note(0x010000 | (60 << 8), 60));
    synth.noteOn(pen);
    // Nothing is shown before a block ran.
    EXPECT_FALSE(synth.voiceDisplay[0].sounding());
    // The display is written only at the end of a block, so one block must run before it matches
    // the voices.
    enginetest::renderBlocks(synth, 1);

    // Every voice is checked field by field, idle ones included.
    for (int i = 0; i < Synth::kVoices; ++i) {
        SCOPED_TRACE(i);
        const Voice& v = synth.voices[i];
        const VoiceDisplay& d = synth.voiceDisplay[i];
        EXPECT_EQ(d.note.load(), v.note);
        EXPECT_EQ(d.gate.load(), v.amp.gate);
        EXPECT_EQ(d.level.load(), v.amp.level);
        EXPECT_EQ(d.red.load(), v.trailRed);
        EXPECT_EQ(d.green.load(), v.trailGreen);
        EXPECT_EQ(d.blue.load(), v.trailBlue);
        EXPECT_EQ(d.stylus.load(), v.stylus);
        EXPECT_EQ(d.touch.load(), v.touch.value);
        EXPECT_EQ(d.pressure.load(), v.pressure.value);
    }
    EXPECT_TRUE(synth.voiceDisplay[0].sounding());
    EXPECT_EQ(synth.voiceDisplay[1].note.load(), 64);
    EXPECT_TRUE(synth.voiceDisplay[1].stylus.load());
    EXPECT_GT(synth.voiceDisplay[1].pressure.load(), 0.0f);
    EXPECT_FALSE(synth.voiceDisplay[2].sounding());

    // A released voice stays shown while its level fades, then falls idle.
    synth.noteOff(0x010000 | (60 << 8), -1, false);
    // One block after the release, the gate reads false while the fading level still counts as
    // sounding.
    enginetest::renderBlocks(synth, 1);
    EXPECT_FALSE(synth.voiceDisplay[0].gate.load());
    EXPECT_TRUE(synth.voiceDisplay[0].sounding());
    // The loop is capped at 2000 blocks so that a release that never ends cannot hang the test.
    for (int b = 0; b < 2000 && synth.voices[0].isRendering(); ++b)
        enginetest::renderBlocks(synth, 1);
    EXPECT_FALSE(synth.voiceDisplay[0].sounding());
}

} // namespace
