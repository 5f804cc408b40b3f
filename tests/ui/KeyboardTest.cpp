// The on-screen keyboard "scl:top": geometry, the notes it posts for fingers and slides, the
// channel pressure, its drawing from the engine's voice display, and its shown range.
#include "KeyboardFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "ui/MinMaxSlider.h"
#include "ui/ScaleSlider.h"

namespace {

using keyboardtest::kKeyboardFrame;

int idFor(int slot, int note)
{
    return slot << 16 | note << 8;
}

template <class T>
T* as(const std::unique_ptr<MidiEvent>& e)
{
    return dynamic_cast<T*>(e.get());
}

class Keyboard : public keyboardtest::KeyboardFixture {
protected:
    // Window point of the centre of shown key i, at height y on the key.
    Point keyCentre(int i, float y = 95.0f) const
    {
        return {kKeyboardFrame.x + kb->keyLeft(i) + 13.0f, kKeyboardFrame.y + y};
    }
    // Window point where the continuous list position is exactly list index k (a key's left edge).
    Point listPosition(float k, float y = 95.0f) const
    {
        const float p = kb->keyPitch();
        return {kKeyboardFrame.x + (k - float(kb->_firstKey)) * p - 6.0f - (p - 26.0f) * 0.5f, kKeyboardFrame.y + y};
    }
};

TEST_F(Keyboard, IsMultiTouchAndStartsOnTheDefaultRange)
{
    EXPECT_TRUE(kb->_multiTouch);
    EXPECT_EQ(kb->_keys.count, 72);
    EXPECT_EQ(kb->_firstKey, 27);
    EXPECT_EQ(kb->_endKey, 45);
    EXPECT_EQ(range->_firstKey, 27);
    EXPECT_EQ(range->_endKey, 45);
    EXPECT_EQ(range->_keyCount, 72);
    EXPECT_FLOAT_EQ(kb->_whiteKeyWidth, 26.0f);
    EXPECT_FLOAT_EQ(kb->_minKeyWidth, 0.65f * 26.0f);
    EXPECT_FLOAT_EQ(kb->keyPitch(), (895.0f + 12.0f - 26.0f) / 17.0f);
}

TEST_F(Keyboard, ResetRangeForShortLists)
{
    struct Case {
        std::initializer_list<int> pitchClasses;
        int first, end;
    };
    const Case cases[] = {{{0}, 0, 5}, {{0, 7}, 0, 11}, {{0, 2, 4}, 0, 17}, {{0, 2, 4, 7}, 3, 21}, {{}, 27, 45}};
    for (const Case& c : cases) {
        onlyPitchClasses(c.pitchClasses);
        EXPECT_EQ(kb->_firstKey, c.first) << kb->_keys.count;
        EXPECT_EQ(kb->_endKey, c.end) << kb->_keys.count;
        EXPECT_EQ(range->_keyCount, kb->_keys.count);
    }
}

TEST_F(Keyboard, GeometryOfPositionAndVelocity)
{
    for (int i : {0, 1, 9, 17}) {
        const Point c = keyCentre(i);
        EXPECT_NEAR(kb->positionAt(c.x - kKeyboardFrame.x), float(27 + i) + 0.5f, 1e-4f) << i;
    }
    struct Case {
        float y, velocity;
    };
    for (const Case& c : {Case{0, 1}, Case{30, 1}, Case{95, 0.5f}, Case{62.5f, 0.75f}, Case{160, 0}, Case{190, 0}}) {
        EXPECT_NEAR(kb->velocityAt(c.y), c.velocity, 1e-6f) << c.y;
    }
}

TEST_F(Keyboard, TouchBeginStartsTheKeysNoteInTheEngineAndOnMidi)
{
    struct Case {
        int slot;
        int key;   // shown key index
        float y;   // on the key
        float pressure;
        bool stylus;
        int note;
        int velocityByte;
    };
    const Case cases[] = {
        {0, 17, 10.0f, 0.0f, false, 68, 127}, // the right-most shown key, at the top
        {3, 0, 180.0f, 0.0f, false, 51, 0},
        {15, 9, 95.0f, 0.5f, true, 60, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        h.begin(keyCentre(c.key, c.y), c.slot, TouchOpts{1, c.pressure, c.stylus});
        auto events = h.takeEvents();
        ASSERT_EQ(events.size(), 2u);
        auto* on = as<SynthEventNoteOn>(events[0]);
        ASSERT_TRUE(on);
        EXPECT_EQ(on->noteId, idFor(c.slot, c.note));
        EXPECT_EQ(on->note, c.note);
        EXPECT_EQ(on->channel, -1);
        EXPECT_FLOAT_EQ(on->velocity, kb->velocityAt(c.y));
        EXPECT_FLOAT_EQ(on->touch, on->velocity);
        EXPECT_FLOAT_EQ(on->pressure, c.pressure);
        EXPECT_EQ(on->stylus, c.stylus);
        auto* midi = as<SendMidiEventNoteOn>(events[1]);
        ASSERT_TRUE(midi);
        EXPECT_EQ(midi->note, c.note);
        EXPECT_EQ(midi->velocity, c.velocityByte);
        h.end(keyCentre(c.key, c.y), c.slot);
        h.takeEvents();
    }
    EXPECT_TRUE(kb->_keyTouches.empty());
}

TEST_F(Keyboard, TwoFingersOnOneKeyAreTwoNotes)
{
    h.begin(keyCentre(5), 0);
    h.begin(keyCentre(5, 40.0f), 1);
    auto events = h.takeEvents();
    ASSERT_EQ(events.size(), 4u);
    auto* first = as<SynthEventNoteOn>(events[0]);
    auto* second = as<SynthEventNoteOn>(events[2]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->note, second->note);
    EXPECT_NE(first->noteId, second->noteId);
    EXPECT_EQ(second->noteId >> 16, 1);
    EXPECT_EQ(kb->_keyTouches.size(), 2u);
}

TEST_F(Keyboard, SlideAcrossAKeyIsOneLegatoAndTheEndNamesTheLastKey)
{
    h.begin(keyCentre(16), 2); // note 67
    h.takeEvents();
    // Across the boundary to the centre of the next key.
    h.move(keyCentre(17), 2);
    auto events = h.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    auto* slide = as<SynthEventNoteSlide>(events[0]);
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->noteId, idFor(2, 67)); // the engine's note keeps its id
    EXPECT_EQ(slide->note, 68);
    EXPECT_NEAR(slide->pitch, 68.0f, 1e-4f);
    auto* legato = as<SendMidiEventPolyLegato>(events[1]);
    ASSERT_TRUE(legato);
    EXPECT_EQ(legato->previousNote, 67);
    EXPECT_EQ(legato->newNote, 68);
    EXPECT_EQ(legato->velocity, int(kb->velocityAt(95.0f) * 127.0f));

    // Further along the same key: slides only.
    h.move({keyCentre(17).x + 5.0f, keyCentre(17).y}, 2);
    events = h.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(as<SynthEventNoteSlide>(events[0]));

    h.end(keyCentre(17), 2, TouchOpts{1, 0.0f, false});
    events = h.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    auto* off = as<SynthEventNoteOff>(events[0]);
    auto* midiOff = as<SendMidiEventNoteOff>(events[1]);
    ASSERT_TRUE(off && midiOff);
    EXPECT_EQ(off->noteId, idFor(2, 67));
    EXPECT_EQ(midiOff->note, 68);
    EXPECT_TRUE(kb->_keyTouches.empty());
}

TEST_F(Keyboard, SlidePitchFollowsTheCorrection)
{
    onlyPitchClasses({0}); // C0..C5: neighbouring keys an octave apart; keys 0..4 shown
    struct Case {
        float listIndex; // continuous position under the finger
        float correction;
        float pitch;
    };
    const Case cases[] = {
        {2.0f, 0.0f, 42.0f},  // left edge of C2 (48): halfway to C1 (36)
        {2.5f, 0.0f, 48.0f},  // its centre
        {2.75f, 0.0f, 51.0f}, // a quarter right of the centre: a quarter of the way to C3
        {2.0f, 1.0f, 48.0f},  // corrected: the key's note at its edge
        {2.9f, 1.0f, 48.0f},
        {2.0f, 0.5f, 45.0f},  // half corrected
        {0.0f, 0.0f, 18.0f},  // left of key 0's centre: below the lowest key along the first interval
    };
    h.begin(keyCentre(2), 0);
    h.takeEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listIndex);
        kb->_correction = c.correction;
        h.move(listPosition(c.listIndex), 0);
        auto events = h.takeEvents();
        ASSERT_FALSE(events.empty());
        auto* slide = as<SynthEventNoteSlide>(events[0]);
        ASSERT_TRUE(slide);
        EXPECT_NEAR(slide->pitch, c.pitch, 1e-3f);
        EXPECT_NEAR(kb->slidePitch(c.listIndex), c.pitch, 1e-4f);
    }
}

TEST_F(Keyboard, MovesAndEndsOfAnUnknownSlotDoNothing)
{
    h.begin(keyCentre(3), 0);
    h.takeEvents();
    const Point local{100.0f, 50.0f};
    kb->onTouchMove(5, h.now(), local, TouchInfo{});
    kb->onTouchEnd(5, h.now(), local, TouchInfo{});
    EXPECT_TRUE(h.takeEvents().empty());
    EXPECT_EQ(kb->_keyTouches.size(), 1u);
    EXPECT_FALSE(h.synth().channelPressurePending.load());
}

TEST_F(Keyboard, ChannelPressureIsTheLargestOverTheOtherKeys)
{
    Synth& synth = h.synth();
    // y for a velocity byte b: v = 1 - (y - 30) / 130.
    auto yFor = [](int byte) { return 30.0f + (1.0f - (float(byte) + 0.5f) / 127.0f) * 130.0f; };
    h.begin(keyCentre(2, yFor(100)), 0); // another key, velocity 100
    h.begin(keyCentre(7, yFor(20)), 1);  // this finger
    h.begin(keyCentre(7, yFor(120)), 2); // on the same key: left out
    h.takeEvents();

    struct Step {
        int byte;       // new velocity byte of finger 1
        int pending;    // expected pending channel pressure
    };
    for (const Step& s : {Step{50, 100}, Step{110, 110}, Step{101, 101}}) {
        synth.channelPressurePending = false;
        h.move(keyCentre(7, yFor(s.byte)), 1);
        EXPECT_TRUE(synth.channelPressurePending.load()) << s.byte;
        EXPECT_EQ(synth.pendingChannelPressure.load(), s.pending) << s.byte;
    }
    auto events = h.takeEvents();
    for (const auto& e : events)
        EXPECT_FALSE(as<SendMidiEventPolyPressure>(e)); // poly pressure is off

    // An unchanged value sets nothing.
    synth.channelPressurePending = false;
    h.move(keyCentre(7, yFor(101)), 1);
    EXPECT_FALSE(synth.channelPressurePending.load());

    // With poly pressure on, a change is also sent for the key.
    synth.midiSendPolyPressure = true;
    h.move(keyCentre(7, yFor(90)), 1);
    events = h.takeEvents();
    ASSERT_EQ(events.size(), 3u);
    auto* poly = as<SendMidiEventPolyPressure>(events[2]);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->note, kb->_keys.notes[27 + 7]);
    EXPECT_EQ(poly->pressure, 90);
    EXPECT_EQ(synth.pendingChannelPressure.load(), 100);
}

TEST_F(Keyboard, AStylusSendsItsPressure)
{
    Synth& synth = h.synth();
    h.begin(keyCentre(4), 0, TouchOpts{1, 0.2f, true});
    synth.channelPressurePending = false;
    // Height alone does not change a stylus touch's value.
    h.move(keyCentre(4, 40.0f), 0, TouchOpts{1, 0.2f, true});
    EXPECT_FALSE(synth.channelPressurePending.load());
    h.move(keyCentre(4, 40.0f), 0, TouchOpts{1, 0.5f, true});
    EXPECT_TRUE(synth.channelPressurePending.load());
    EXPECT_EQ(synth.pendingChannelPressure.load(), 63);
}

TEST_F(Keyboard, LiftingEveryFingerEndsEveryNote)
{
    h.begin(keyCentre(1), 0);
    h.begin(keyCentre(6), 1);
    h.begin(keyCentre(12), 4);
    h.takeEvents();
    h.end(keyCentre(6), 1);
    h.end(keyCentre(1), 0);
    h.end(keyCentre(12), 4);
    std::vector<int> ended;
    for (const auto& e : h.takeEvents())
        if (auto* off = as<SynthEventNoteOff>(e))
            ended.push_back(off->noteId);
    const int n1 = kb->_keys.notes[27 + 1], n6 = kb->_keys.notes[27 + 6], n12 = kb->_keys.notes[27 + 12];
    EXPECT_EQ(ended, (std::vector<int>{idFor(1, n6), idFor(0, n1), idFor(4, n12)}));
    EXPECT_TRUE(kb->_keyTouches.empty());
}

TEST_F(Keyboard, DrawsKeysDotsGlowsAndNamesFromTheVoiceDisplay)
{
    Synth& synth = h.synth();
    auto show = [&](int voice, int note, bool gate, float level, bool stylus, float touch, float pressure) {
        VoiceDisplay& d = synth.voiceDisplay[voice];
        d.note = note;
        d.gate = gate;
        d.level = level;
        d.red = 0.1f * float(voice + 1);
        d.green = 0.5f;
        d.blue = 0.9f;
        d.stylus = stylus;
        d.touch = touch;
        d.pressure = pressure;
    };
    show(0, 68, true, 0.3f, false, 0.2f, 0.1f);  // finger on the right-most key (G#: black)
    show(1, 60, false, 0.2f, true, 0.9f, 0.25f); // released stylus note on C3, still fading
    show(2, 62, false, 0.0f, false, 0.5f, 0.5f); // idle: not shown
    show(3, 40, true, 1.0f, false, 0.0f, 0.0f);  // below the shown range: not shown

    const WidgetFrame f = h.frame();
    const float p = kb->keyPitch();
    const float x0 = kKeyboardFrame.x, y0 = kKeyboardFrame.y;

    const auto white = f.picturesNamed("white");
    const auto black = f.picturesNamed("black");
    ASSERT_EQ(white.size() + black.size(), 18u);
    EXPECT_EQ(black.size(), 8u); // notes 51..68: D#, F#, G#, A#, C#, D#, F#, G#
    EXPECT_NEAR(white[0].x, x0 + kb->keyLeft(1), 1e-3f); // key 27 is D#0 (black), key 28 E0
    EXPECT_NEAR(white[0].y, y0 - 13.0f, 1e-3f);
    EXPECT_NEAR(black[0].x, x0 - 6.0f, 1e-3f);
    EXPECT_NEAR(black[0].y, y0 - 21.0f, 1e-3f);

    const auto dots = f.picturesNamed("dot");
    ASSERT_EQ(dots.size(), 2u);
    // C3 (key 36, shown 9) is drawn before G#3 (shown 17).
    EXPECT_NEAR(dots[0].x, x0 + 9.0f * p - 14.0f + 13.0f, 1e-3f);
    EXPECT_NEAR(dots[0].y, y0 + 7.0f, 1e-3f);
    EXPECT_NEAR(dots[0].state.a, 0.4f, 1e-6f);
    EXPECT_NEAR(dots[0].state.r, 0.2f, 1e-6f);
    EXPECT_NEAR(dots[1].x, x0 + 17.0f * p - 14.0f + 13.0f, 1e-3f);
    EXPECT_NEAR(dots[1].state.a, 0.6f, 1e-6f);
    EXPECT_NEAR(dots[1].state.r, 0.1f, 1e-6f);

    const auto whiteGlows = f.picturesNamed("whiteGlow");
    const auto blackGlows = f.picturesNamed("blackGlow");
    ASSERT_EQ(whiteGlows.size(), 1u);
    ASSERT_EQ(blackGlows.size(), 1u);
    // The stylus note glows by its pressure alone: 0.25 x 2 x 0.2.
    EXPECT_NEAR(whiteGlows[0].x, x0 + 9.0f * p - 6.0f, 1e-3f);
    EXPECT_NEAR(whiteGlows[0].y, y0 + 15.0f, 1e-3f);
    EXPECT_NEAR(whiteGlows[0].state.a, 0.1f, 1e-6f);
    // The finger adds its touch: (0.1 + 0.2) x 2 x 0.3.
    EXPECT_NEAR(blackGlows[0].x, x0 + 17.0f * p - 6.0f, 1e-3f);
    EXPECT_NEAR(blackGlows[0].y, y0 + 6.0f, 1e-3f);
    EXPECT_NEAR(blackGlows[0].state.a, 0.18f, 1e-6f);

    // Names: grey, size 10, centred on the key.
    ASSERT_EQ(f.texts.size(), 18u);
    const DrawnText* c3 = f.text("C3");
    const DrawnText* gs3 = f.text("G#3");
    ASSERT_TRUE(c3 && gs3);
    EXPECT_NEAR(c3->point.x, x0 + 9.0f * p - 6.0f + 13.0f, 1e-3f);
    EXPECT_NEAR(c3->point.y, y0 + 52.0f, 1e-3f);
    EXPECT_NEAR(gs3->point.y, y0 + 45.0f, 1e-3f);
    EXPECT_EQ(c3->fontSize, 10);
    EXPECT_TRUE(c3->centre && c3->middle);
    EXPECT_FLOAT_EQ(c3->state.r, 0.5f);
    EXPECT_FLOAT_EQ(c3->state.a, 1.0f);
}

} // namespace
