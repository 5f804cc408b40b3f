// Shared helpers for the engine tests: a sine timbre table, note helpers, binding doubles.
#pragma once

#include "dsp/EngineBinding.h"
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace enginetest {

// A timbre table whose every level, slot and frame holds one cycle of a sine of the given
// amplitude (0..1 of full scale). Slot 9 stays silent, as in the engine's own table.
inline std::vector<std::int16_t> makeSineTable(float amplitude = 1.0f)
{
    using L = TimbreTableLayout;
    std::vector<std::int16_t> table(L::kTotalSize, 0);
    std::vector<std::int16_t> cycle(L::kRowLength);
    for (int i = 0; i < L::kRowLength; ++i)
        cycle[i] = static_cast<std::int16_t>(std::lround(amplitude * 32760.0 * std::sin(2.0 * M_PI * (i % 1024) / 1024.0)));
    for (int level = 0; level < L::kLevels; ++level)
        for (int slot = 0; slot < L::kSlots - 1; ++slot)
            for (int frame = 0; frame < L::kFrames; ++frame) {
                std::int16_t* row = table.data() + level * L::kLevelSize + (slot * L::kFrames + frame) * L::kRowLength;
                std::copy(cycle.begin(), cycle.end(), row);
            }
    return table;
}

inline NoteStart note(int id, int noteNumber, int channel = -1, float velocity = 1.0f)
{
    NoteStart n;
    n.noteId = id;
    n.note = noteNumber;
    n.channel = channel;
    n.velocity = velocity;
    return n;
}

// Renders `blocks` blocks of NStep frames and returns the interleaved samples.
inline std::vector<float> renderBlocks(Synth& synth, int blocks)
{
    std::vector<float> out(static_cast<size_t>(2 * NStep * blocks));
    for (int b = 0; b < blocks; ++b)
        synth.render(out.data() + 2 * NStep * b, NStep);
    return out;
}

// Sets the parameters a plain, audible patch needs (as the widgets would).
inline void setPlainPatch(Synth& synth)
{
    synth.setParamFromControl("vol", 1.0f);
    synth.setParamFromControl("fil:cutoff", 1.0f);
    synth.setParamFromControl("fil:res", 0.0f);
    synth.setParamFromControl("fil:amt", 0.5f);    // bipolar: 0
    synth.setParamFromControl("fil:drive", 0.5f);  // cubic over 0..8: 1
    synth.setParamFromControl("scl:glide", 0.0f);
    synth.setParamFromControl("amp:crush", 1.0f);  // crusher bypassed (its unset target 0 holds silence)
}

struct FakeMatrix : ModMatrixRows {
    ModMatrixRow rows[kNumModRows];
    void readRows(ModMatrixRow out[kNumModRows]) const override
    {
        for (int i = 0; i < kNumModRows; ++i)
            out[i] = rows[i];
    }
};

struct FakePad : XyPadModulator {
    int calls = 0;
    void updateModulation() override { ++calls; }
};

struct FakeUi : EngineUiSink {
    float shownModulation = -9.0f;
    float shownBend = -9.0f;
    int holdCalls = 0;
    bool lastHold = false;
    void showWheelValues(float modulation, float bend) override
    {
        shownModulation = modulation;
        shownBend = bend;
    }
    void holdChanged(bool on) override
    {
        ++holdCalls;
        lastHold = on;
    }
};

// Sets the voices per vector for a test and restores the machine's width when it ends.
class PackWidthScope {
public:
    explicit PackWidthScope(int width) { Voice::setPackWidth(width); }
    ~PackWidthScope() { Voice::setPackWidth(_saved); }
    PackWidthScope(const PackWidthScope&) = delete;
    PackWidthScope& operator=(const PackWidthScope&) = delete;

private:
    int _saved = Voice::packWidth();
};

// Voice controls that pass the oscillators through: filter open, drive 1, full volume.
inline VoiceControls openControls()
{
    VoiceControls c;
    c.cutoff = 1.0f;
    c.drive = 1.0f;
    c.pitchRatio = 1.0f;
    c.volume = 1.0f;
    return c;
}

// One to four voices of different notes, filter modes and moving read positions, rendered
// side by side, give frame by frame the samples of each voice rendered alone (with
// `oneWithoutTable`, voice 2 has no table). Fails the calling test otherwise.
inline void expectVoicesTogetherMatchAlone(Synth& synth, const std::int16_t* table, bool oneWithoutTable, int frames)
{
    for (int count = 1; count <= 4; ++count) {
        SCOPED_TRACE(testing::Message() << "voices " << count);
        std::vector<Voice> together(4), alone(4);  // on the heap: a voice is large
        VoiceControls controls[4];
        for (int i = 0; i < count; ++i) {
            for (Voice* v : {&together[i], &alone[i]}) {
                v->start(note(i + 1, 40 + 9 * i), synth);
                v->detuneOffsetHz = 0.1f * i;
                VoiceBlockSettings s;
                s.amp = {0.0f, 0.0f, 0.0f, 0.0f};
                s.filter = {0.2f, 0.3f, 0.5f, 0.2f};
                s.timbreTable = oneWithoutTable && i == 2 ? nullptr : table;
                s.unisonLanes = 4;
                s.unisonDetune = 0.1f * i;
                s.filterMode = i % 3;
                v->prepareBlock(s);
                v->slotIncrement = 0.37f;
                v->frameIncrement = 0.91f;
            }
            controls[i] = openControls();
            controls[i].cutoff = 0.3f + 0.15f * i;
            controls[i].resonance = 0.25f * i;
            controls[i].filterAmount = 0.5f;
            controls[i].drive = 1.0f + i;
        }
        Voice* pack[4] = {&together[0], &together[1], &together[2], &together[3]};
        for (int frame = 0; frame < frames; ++frame) {
            Voice::renderFrame(pack, controls, count);
            for (int i = 0; i < count; ++i) {
                alone[i].renderSample(controls[i]);
                ASSERT_EQ(together[i].lastLeft, alone[i].lastLeft) << "voice " << i << " frame " << frame;
                ASSERT_EQ(together[i].lastRight, alone[i].lastRight);
            }
        }
        EXPECT_NE(together[0].lastLeft, 0.0f);  // the comparison saw sound
    }
}

}  // namespace enginetest
