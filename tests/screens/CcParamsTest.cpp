// The CC parameter table's traffic: the values sent for a control, and incoming Control Change
// applied to knobs, envelope stages and the pad origin, with learn mode.
#include "support/WidgetHarness.h"

#include "dsp/Synth.h"
#include "screens/CcParams.h"
#include "screens/MidiLights.h"
#include "ui/Envelope.h"
#include "ui/XYPad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every test starts from a freshly built, unbound table and leaves the process-wide hooks as
// they were.
class CcTable : public ::testing::Test {
protected:
    CcTable()
    {
        ccParamTable.build();
        savedPadSender = XYPad::sendPadOriginCcs;
    }
    ~CcTable() override
    {
        ccParamTable.build();
        XYPad::sendPadOriginCcs = savedPadSender;
        midiInLight.level = 0.0f;
    }

    // Control Change messages the harness's MIDI out received, as (cc, value).
    std::vector<std::pair<int, int>> sentCcs() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& m : h.midi.messages())
            if (m.status == 0xB0)
                out.emplace_back(m.data1, m.data2);
        return out;
    }

    WidgetHarness h;
    XYPad::OriginCcSender savedPadSender = nullptr;
};

TEST_F(CcTable, ValueSentForAControl)
{
    struct Case {
        const char* id;
        float x;
        int byte;
    };
    const Case cases[] = {
        {"uni:num", 1.0f, 63},     // three positions: steps of half the range
        {"uni:num", 2.0f, 127},
        {"uni:num", 0.0f, 0},
        {"amp:crush", 1.0f, 0},    // inverted
        {"amp:crush", 0.0f, 127},
        {"bpm:mlfo", 0.49f, 0},    // on/off splits at 0.5
        {"bpm:mlfo", 0.5f, 127},
        {"fil:cutoff", 1.0f, 127},
        {"fil:cutoff", 0.5f, 63},
        {"fil:cutoff", -1.0f, 0},  // a missing value sends 0, not 127 with the high bit
        {"fil:cutoff", 7.0f, 127},
        {"fil:cutoff", NAN, 0},
        {"cc:oy", 0.0f, 127},      // the top of the pad
        {"cc:oy", 1.0f, 0},
        {"cc:ox", 1.0f, 127},
        {"amp:adsr:a", 1.0f, -1},  // stages send nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(ccByteForValue(*ccParamTable.find(c.id), c.x), c.byte) << c.id << " at " << c.x;

    sendMappedCc("fil:cutoff", 1.0f); // unbound: nothing
    assignCc("fil:cutoff", 74);
    assignCc("amp:adsr:a", 75);
    sendMappedCc("fil:cutoff", 0.5f);
    sendMappedCc("amp:adsr:a", 0.5f);
    sendMappedCc("", 0.5f);
    EXPECT_EQ(sentCcs(), (std::vector<std::pair<int, int>>{{74, 63}}));
}

TEST_F(CcTable, PadOriginIsSentInsideTheMargin)
{
    assignCc("cc:ox", 10);
    assignCc("cc:oy", 11);
    // A 216 x 116 pad with a 16-point margin: the usable square runs from 8 to w - 8.
    sendPadOriginCcs(216, 116, 16, 0, 0);       // clamped into the top left corner
    sendPadOriginCcs(216, 116, 16, 216, 116);   // bottom right
    sendPadOriginCcs(216, 116, 16, 108, 58);    // centre
    EXPECT_EQ(sentCcs(), (std::vector<std::pair<int, int>>{{10, 0}, {11, 127}, {10, 127}, {11, 0}, {10, 63}, {11, 63}}));
}

TEST_F(CcTable, AllMappedControlsGoOutInIdOrderThenThePadOrigin)
{
    auto* cutoff = h.add<View>(ViewRect{0, 0, 10, 10}, "fil:cutoff");
    auto* crush = h.add<View>(ViewRect{0, 20, 10, 10}, "amp:crush");
    auto* pad = h.add<XYPad>(ViewRect{100, 100, 216, 116}, "pad:xy");
    cutoff->storeValue(1.0f);
    crush->storeValue(1.0f);
    pad->setValue(0.0f, 0.0f); // top left
    assignCc("fil:cutoff", 1);
    assignCc("amp:crush", 2);
    assignCc("cc:oy", 3);
    assignCc("fil:res", 4);    // no widget: skipped
    assignCc("amp:adsr:s", 5); // a stage has no widget of its id
    sendAllMappedCcs();
    EXPECT_EQ(sentCcs(), (std::vector<std::pair<int, int>>{{2, 0}, {1, 127}, {3, 127}}));
}

TEST_F(CcTable, IncomingValuesMoveTheirControls)
{
    auto* unison = h.add<View>(ViewRect{0, 0, 10, 10}, "uni:num");
    auto* crush = h.add<View>(ViewRect{0, 20, 10, 10}, "amp:crush");
    auto* cutoff = h.add<View>(ViewRect{0, 40, 10, 10}, "fil:cutoff");
    auto* amp = h.add<Envelope>(ViewRect{0, 100, 200, 100}, "amp:adsr");
    auto* pad = h.add<XYPad>(ViewRect{300, 100, 216, 116}, "pad:xy");
    static int callbacks = 0;
    callbacks = 0;
    cutoff->_callback = [](View*, const std::string&) { ++callbacks; };
    amp->setValue(0.1f, 0.2f, 0.3f, 0.4f);
    pad->setValue(0.25f, 0.5f);

    const char* ids[] = {"uni:num", "amp:crush", "fil:cutoff", "amp:adsr:s", "amp:adsr:a", "cc:ox", "cc:oy"};
    for (int i = 0; i < 7; ++i)
        assignCc(ids[i], 20 + i);
    const float v64 = 64.0f * 0.007874016f;

    applyIncomingCc(20, 64);
    EXPECT_FLOAT_EQ(unison->value(), std::min(2.0f, 3.0f * v64));
    applyIncomingCc(20, 127);
    EXPECT_FLOAT_EQ(unison->value(), 2.0f); // never the fourth position
    applyIncomingCc(21, 127);
    EXPECT_FLOAT_EQ(crush->value(), 0.0f);
    applyIncomingCc(22, 127);
    EXPECT_FLOAT_EQ(cutoff->value(), 1.0f);
    EXPECT_EQ(callbacks, 1); // through setValue, so the engine follows

    applyIncomingCc(23, 64);
    EXPECT_FLOAT_EQ(amp->sustain(), 1.0f - v64); // sustain runs downward
    applyIncomingCc(24, 64);
    EXPECT_FLOAT_EQ(amp->attack(), v64);
    EXPECT_FLOAT_EQ(amp->decay(), 0.2f);
    EXPECT_FLOAT_EQ(amp->release(), 0.4f);

    applyIncomingCc(26, 0); // origin Y 0: the bottom of the pad
    EXPECT_FLOAT_EQ(pad->normalisedOriginY(), 1.0f);
    EXPECT_FLOAT_EQ(pad->originY(), 116.0f - pad->margin() / 2);
    EXPECT_FLOAT_EQ(pad->normalisedOriginX(), 0.25f);
    applyIncomingCc(25, 127);
    EXPECT_FLOAT_EQ(pad->normalisedOriginX(), 1.0f);
    EXPECT_FLOAT_EQ(pad->normalisedOriginY(), 1.0f);

    const float before = cutoff->value();
    applyIncomingCc(90, 0); // unbound number
    EXPECT_EQ(cutoff->value(), before);
    EXPECT_FLOAT_EQ(midiInLight.level.load(), 1.0f);
}

TEST_F(CcTable, LearnModeBindsTheFocusedControlAndTakesTheNumberFromItsOwner)
{
    auto* cutoff = h.add<View>(ViewRect{0, 0, 40, 40}, "fil:cutoff");
    auto* res = h.add<View>(ViewRect{100, 0, 40, 40}, "fil:res");
    auto* plain = h.add<View>(ViewRect{200, 0, 40, 40}, "not:mapped");
    assignCc("fil:cutoff", 20);

    h.window().toggleMidiLearn();
    h.tap({120, 20}); // focuses "fil:res"
    applyIncomingCc(20, 127);
    EXPECT_EQ(ccForParam("fil:res"), 20);
    EXPECT_EQ(ccForParam("fil:cutoff"), 255);
    EXPECT_FLOAT_EQ(res->value(), 1.0f);

    h.tap({220, 20}); // not in the table: nothing is bound or moved
    applyIncomingCc(21, 127);
    EXPECT_EQ(ccParamTable.holder(21), nullptr);
    EXPECT_EQ(plain->value(), 0.0f);

    h.window().toggleMidiLearn();
    applyIncomingCc(20, 0);
    EXPECT_FLOAT_EQ(res->value(), 0.0f);
    EXPECT_EQ(cutoff->value(), 0.0f);
}

TEST_F(CcTable, IncomingQueueKeepsOrderAndCountsDrops)
{
    auto* cutoff = h.add<View>(ViewRect{0, 0, 40, 40}, "fil:cutoff");
    assignCc("fil:cutoff", 20);
    IncomingCcQueue queue;
    EXPECT_TRUE(queue.push(20, 10));
    EXPECT_TRUE(queue.push(20 + 128, 127 + 128)); // bytes keep their low 7 bits
    EXPECT_EQ(queue.drain(), 2);
    EXPECT_FLOAT_EQ(cutoff->value(), 1.0f); // the later value wins
    for (std::size_t i = 0; i < IncomingCcQueue::kCapacity; ++i)
        queue.push(20, 0);
    EXPECT_FALSE(queue.push(20, 0));
    EXPECT_EQ(queue.droppedCount(), 1u);
    EXPECT_EQ(queue.drain(), int(IncomingCcQueue::kCapacity));
}

} // namespace
