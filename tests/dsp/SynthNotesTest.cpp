// Note events: voice allocation and stealing, hold, mono, legato, the event queue and the
// timing of MIDI out.
#include "dsp/MidiOutSink.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using enginetest::note;

// Fixture that gives each test a fresh Synth in poly, non-legato mode; tests drive it directly
// through noteOn/noteOff or through posted events.
class SynthNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Audio rates are reset before each test so that values left by an earlier test do not
        // carry over into this one.
        resetAudioRatesToDefaults();
        synth.mono = false;
        synth.legato = false;
    }
    // Linear scan that returns the first voice carrying the id, or -1. A release sets noteId to 0,
    // so a released note also reads as -1.
    int voiceOf(int id) const
    {
        for (int i = 0; i < Synth::kVoices; ++i)
            if (synth.voices[i].noteId == id)
                return i;
        return -1;
    }
    Synth synth;
};

// Four notes take voices 0 to 3 in order; the fifth must steal, and the voice with the lowest amp
// level loses.
TEST_F(SynthNotes, PolyNotesTakeFreeVoicesThenStealTheQuietest)
{
    for (int i = 0; i < 4; ++i)
        synth.noteOn(note(100 + i, 60 + i));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(synth.voices[i].amp.gate);
        EXPECT_EQ(synth.voices[i].noteId, 100 + i);
        EXPECT_EQ(synth.voices[i].fadeLength, 0);  // idle voices start without a fade
    }
    // Levels are set by hand so that voice 2, at 0.2, is the only quietest one.
    for (int i = 0; i < 4; ++i)
        synth.voices[i].amp.level = 0.5f;
    synth.voices[2].amp.level = 0.2f;
    synth.noteOn(note(200, 72));
    EXPECT_EQ(voiceOf(200), 2);
    EXPECT_EQ(synth.voices[2].note, 72);
    // A stolen voice restarts from level 0 with a fade of kFadeFrames from position 0, unlike a
    // voice that was idle.
    EXPECT_EQ(synth.voices[2].fadeLength, Voice::kFadeFrames);
    EXPECT_EQ(synth.voices[2].fadePosition, 0);
    EXPECT_EQ(synth.voices[2].amp.level, 0.0f);
    EXPECT_TRUE(synth.voices[2].amp.attackPhase);
}

// With every level at 0.5, the tie is broken by startTime. After the changes the times are 20, 11,
// 12 and 13, so voice 1 is stolen.
TEST_F(SynthNotes, EqualLevelsStealTheOlderVoice)
{
    for (int i = 0; i < 4; ++i) {
        synth.noteOn(note(100 + i, 60 + i));
        synth.voices[i].startTime = 10.0 + i;
        synth.voices[i].amp.level = 0.5f;
    }
    synth.voices[0].startTime = 20.0;  // voice 1 is now the oldest
    synth.noteOn(note(300, 50));
    EXPECT_EQ(voiceOf(300), 1);
}

// Even with idle voices free, a note-on whose id matches a still-releasing voice reopens that same
// voice.
TEST_F(SynthNotes, RepeatedIdRestartsItsOwnReleasingVoice)
{
    synth.noteOn(note(5, 64));
    const int first = voiceOf(5);
    synth.noteOff(5, -1, false);
    EXPECT_FALSE(synth.voices[first].amp.gate);
    synth.voices[first].amp.level = 0.3f;  // still releasing
    // The noteOff above cleared the id to 0, so it is written back to mimic a releasing voice that
    // still carries it.
    synth.voices[first].noteId = 5;        // MIDI input: the id is the note number
    synth.noteOn(note(5, 64));
    EXPECT_EQ(voiceOf(5), first);
    EXPECT_TRUE(synth.voices[first].amp.gate);
}

// A release on channel 4 misses a note on channel 3. Channel -1 matches any channel, closes the
// gate and clears the id.
TEST_F(SynthNotes, NoteOffMatchesChannelUnlessAny)
{
    synth.noteOn(note(7, 60, 3));
    const int v = voiceOf(7);
    synth.noteOff(7, 4, false);
    EXPECT_TRUE(synth.voices[v].amp.gate);
    synth.noteOff(7, -1, false);
    EXPECT_FALSE(synth.voices[v].amp.gate);
    EXPECT_EQ(synth.voices[v].noteId, 0);
}

// While resetting is set, noteOn starts no voice.
TEST_F(SynthNotes, ResettingIgnoresNotes)
{
    synth.resetting = true;
    synth.noteOn(note(1, 60));
    EXPECT_EQ(voiceOf(1), -1);
}

// setHold tells the UI at once, but the hold flag itself changes only when processEvents drains
// the queue.
TEST_F(SynthNotes, HoldLatchesAndSecondPressReleases)
{
    enginetest::FakeUi ui;
    EngineBinding binding;
    binding.ui = &ui;
    synth.bind(binding);
    synth.setHold(true);
    EXPECT_EQ(ui.holdCalls, 1);
    EXPECT_TRUE(ui.lastHold);
    EXPECT_FALSE(synth.hold.load());  // takes effect between blocks
    synth.processEvents();
    EXPECT_TRUE(synth.hold.load());

    synth.noteOn(note(1, 60));
    synth.noteOn(note(2, 64));
    synth.noteOff(1, -1, false);  // ignored while holding
    const int v1 = voiceOf(1);
    EXPECT_TRUE(synth.voices[v1].amp.gate);
    // While holding, pressing a held pitch again (60) releases the latched voice, and the new id 3
    // takes no voice.
    synth.noteOn(note(3, 60));  // the same note again releases it
    EXPECT_FALSE(synth.voices[v1].amp.gate);
    EXPECT_EQ(voiceOf(3), -1);

    // Leaving hold releases every voice, including voices latched earlier.
    synth.setHold(false);
    synth.processEvents();
    for (const Voice& v : synth.voices)
        EXPECT_FALSE(v.amp.gate);
    EXPECT_FALSE(ui.lastHold);
}

// Mono legato keeps everything on voice 0. A second held note only moves targetNote while
// currentNote stays at 57, so the pitch glides, the level and attack state stay and the voice
// keeps id 10.
TEST_F(SynthNotes, MonoLegatoGlidesBetweenHeldNotes)
{
    synth.mono = true;
    synth.legato = true;
    Voice& v = synth.voices[0];
    synth.noteOn(note(10, 57));  // A
    EXPECT_EQ(v.noteId, 10);
    EXPECT_EQ(synth.latestNoteId, 10);
    v.amp.level = 0.8f;
    v.amp.attackPhase = false;

    synth.noteOn(note(11, 59));  // B: glides, no new attack
    EXPECT_EQ(synth.heldNoteCount, 2);
    EXPECT_EQ(v.targetNote, 59.0f);
    EXPECT_EQ(v.currentNote, 57.0f);
    EXPECT_EQ(v.amp.level, 0.8f);
    EXPECT_FALSE(v.amp.attackPhase);
    EXPECT_EQ(v.noteId, 10);

    // Releasing the newer note retargets the remaining held note and leaves the gate open.
    // Releasing the last held note closes it.
    synth.noteOff(11, -1, false);  // back to A
    EXPECT_EQ(v.targetNote, 57.0f);
    EXPECT_TRUE(v.amp.gate);
    EXPECT_EQ(synth.heldNoteCount, 1);

    synth.noteOff(10, -1, false);  // A released: the voice goes
    EXPECT_FALSE(v.amp.gate);
    EXPECT_EQ(synth.heldNoteCount, 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(synth.voices[i].noteId, 0);
}

// Mono without legato retakes voice 0 with a fade, and its pitch jumps straight to the new note
// instead of gliding.
TEST_F(SynthNotes, MonoWithoutLegatoRestartsVoiceZeroWithAFade)
{
    synth.mono = true;
    synth.legato = false;
    synth.noteOn(note(1, 60));
    EXPECT_EQ(synth.voices[0].fadeLength, 0);
    synth.noteOn(note(2, 62));
    EXPECT_EQ(synth.voices[0].noteId, 2);
    EXPECT_EQ(synth.voices[0].fadeLength, Voice::kFadeFrames);
    EXPECT_EQ(synth.voices[0].currentNote, 62.0f);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(synth.voices[i].amp.gate);
}

// slideNote rewrites pitch target, note, channel and touch target on whichever voice carries the
// id. An id that no voice carries changes nothing.
TEST_F(SynthNotes, SlideMovesTheCarryingVoice)
{
    synth.noteOn(note(9, 60));
    const int v = voiceOf(9);
    NoteRetarget to;
    to.note = 61;
    to.channel = 2;
    to.pitch = 61.5f;
    to.touch = 0.7f;
    synth.slideNote(9, to);
    EXPECT_EQ(synth.voices[v].targetNote, 61.5f);
    EXPECT_EQ(synth.voices[v].note, 61);
    EXPECT_EQ(synth.voices[v].channel, 2);
    EXPECT_EQ(synth.voices[v].touch.target, 0.7f);
    synth.slideNote(12345, to);  // nobody carries it: nothing happens
    EXPECT_EQ(voiceOf(12345), -1);
}

// setLegato only queues a mode event. The block's event pass applies it, and leaving legato drops
// the held-note list and latestNoteId and closes the voice.
TEST_F(SynthNotes, ModeSwitchesClearHeldNotesBetweenBlocks)
{
    synth.mono = true;
    synth.legato = true;
    synth.noteOn(note(1, 60));
    synth.noteOn(note(2, 62));
    ASSERT_EQ(synth.heldNoteCount, 2);
    synth.setLegato(false);
    // Nothing changes until the audio thread runs the queue.
    EXPECT_EQ(synth.heldNoteCount, 2);
    EXPECT_TRUE(synth.legato.load());
    enginetest::renderBlocks(synth, 1);
    EXPECT_EQ(synth.heldNoteCount, 0);
    EXPECT_EQ(synth.latestNoteId, 0);
    EXPECT_FALSE(synth.legato.load());
    EXPECT_FALSE(synth.voices[0].amp.gate);
    synth.setMono(false);
    synth.processEvents();
    EXPECT_FALSE(synth.mono.load());
}

// Posted events wait for the next block and then run in posting order. On and off for 42 cancel
// out, while 43 keeps its voice.
TEST_F(SynthNotes, PostedEventsRunInOrderAtTheNextBlock)
{
    auto* on = new SynthEventNoteOn;
    on->noteId = 42;
    on->note = 69;
    on->velocity = 0.5f;
    on->pressure = 0.25f;
    on->inclination = 0.1f;
    synth.postEvent(on);
    auto* off = new SynthEventNoteOff;
    off->noteId = 42;
    synth.postEvent(off);
    auto* on2 = new SynthEventNoteOn;
    on2->noteId = 43;
    on2->note = 70;
    synth.postEvent(on2);
    EXPECT_EQ(voiceOf(42), -1);
    enginetest::renderBlocks(synth, 1);
    EXPECT_TRUE(synth.eventQueue.empty());
    EXPECT_EQ(voiceOf(42), -1);  // started and released again
    const int v = voiceOf(43);
    ASSERT_GE(v, 0);
    EXPECT_EQ(synth.voices[v].note, 70);
}

// Each field of the event lands in the matching voice field, and the random detune offset stays
// within ±0.3 Hz.
TEST_F(SynthNotes, EventFieldsReachTheVoiceByName)
{
    auto* on = new SynthEventNoteOn;
    on->noteId = 1;
    on->note = 50;
    on->channel = 3;
    on->touch = 0.1f;
    on->pressure = 0.2f;
    on->inclination = 0.3f;
    on->velocity = 0.4f;
    on->stylus = true;
    synth.postEvent(on);
    synth.processEvents();
    const Voice& v = synth.voices[voiceOf(1)];
    EXPECT_EQ(v.channel, 3);
    EXPECT_EQ(v.touch.value, 0.1f);
    EXPECT_EQ(v.pressure.value, 0.2f);
    EXPECT_EQ(v.inclination.value, 0.3f);
    EXPECT_EQ(v.velocity, 0.4f);
    EXPECT_TRUE(v.stylus);
    EXPECT_GE(v.detuneOffsetHz, -0.3f);
    EXPECT_LE(v.detuneOffsetHz, 0.3f);
}

// Fake host clock: the test sets and advances g_fakeNow to control the dueNs stamped on outgoing
// MIDI.
std::uint64_t g_fakeNow = 0;
std::uint64_t fakeClock() { return g_fakeNow; }

// A legato transition is sent as three messages spaced 1 ms apart: controller 84 carrying the
// previous note (60) at start, note-on 64 at +1 ms and note-off 60 at +2 ms. Sends right after it
// are held until +3 ms.
TEST_F(SynthNotes, LegatoMidiOutHoldsBackTheNextSend)
{
    RecordingMidiOutSink out;
    synth.setMidiOut(&out);
    synth.setHostClock(&fakeClock);
    const std::uint64_t start = 1000000000ull;
    g_fakeNow = start;
    const std::uint64_t ms = Synth::ticksPerMs();

    auto* legatoEvent = new SendMidiEventPolyLegato;
    legatoEvent->previousNote = 60;
    legatoEvent->newNote = 64;
    legatoEvent->velocity = 90;
    synth.postEvent(legatoEvent);
    auto* noteOnEvent = new SendMidiEventNoteOn;
    noteOnEvent->note = 67;
    noteOnEvent->velocity = 80;
    synth.postEvent(noteOnEvent);
    synth.processEvents();

    const auto& m = out.messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].status, 0xB0);
    EXPECT_EQ(m[0].data1, 84);
    EXPECT_EQ(m[0].data2, 60);
    EXPECT_EQ(m[0].dueNs, start);
    EXPECT_EQ(m[1].status, 0x90);
    EXPECT_EQ(m[1].data1, 64);
    EXPECT_EQ(m[1].data2, 90);
    EXPECT_EQ(m[1].dueNs, start + 1 * ms);
    EXPECT_EQ(m[2].status, 0x80);
    EXPECT_EQ(m[2].data1, 60);
    EXPECT_EQ(m[2].data2, 0);
    EXPECT_EQ(m[2].dueNs, start + 2 * ms);
    // The note on right after waits until 3 ms after the transition began.
    EXPECT_EQ(m[3].status, 0x90);
    EXPECT_EQ(m[3].data1, 67);
    EXPECT_EQ(m[3].dueNs, start + 3 * ms);

    // Later sends wait only for what is left of the transition, then not at all.
    out.clear();
    // Two ms later, 1 ms of the transition remains, so both new messages are due at start + 3 ms,
    // not at now.
    g_fakeNow += 2 * ms;
    auto* offEvent = new SendMidiEventNoteOff;
    offEvent->note = 67;
    synth.postEvent(offEvent);
    auto* pressureEvent = new SendMidiEventPolyPressure;
    pressureEvent->note = 64;
    pressureEvent->pressure = 33;
    synth.postEvent(pressureEvent);
    synth.processEvents();
    ASSERT_EQ(out.messages().size(), 2u);
    EXPECT_EQ(out.messages()[0].dueNs, start + 3 * ms);
    EXPECT_EQ(out.messages()[1].dueNs, start + 3 * ms);
    EXPECT_EQ(out.messages()[1].status, 0xA0);
    EXPECT_EQ(out.messages()[1].data2, 33);
    // Once the transition has passed, a send is due at the current clock value.
    g_fakeNow += 5 * ms;
    auto* late = new SendMidiEventNoteOn;
    synth.postEvent(late);
    synth.processEvents();
    EXPECT_EQ(out.messages().back().dueNs, g_fakeNow);
}

// With no MIDI output set, a send event is still taken off the queue.
TEST_F(SynthNotes, MidiOutEventsWithoutAnOutputDoNothing)
{
    auto* e = new SendMidiEventPolyLegato;
    synth.postEvent(e);
    synth.processEvents();
    EXPECT_TRUE(synth.eventQueue.empty());
}

}  // namespace

// Posting 1 + kCapacity + 50 + 2 events leaves kCapacity in the ring: the first note-on and
// kCapacity - 1 releases. The other 53 wait outside: 51 releases of 999, the release of 1 and the
// note-on of 2.
TEST_F(SynthNotes, AFullQueueKeepsLaterEventsInOrderAndDropsNoRelease)
{
    auto post = [&](MidiEvent* e) { synth.postEvent(e); };
    auto noteOnEvent = [](int id, int pitch) {
        auto* on = new SynthEventNoteOn;
        on->noteId = id;
        on->note = pitch;
        on->velocity = 1.0f;
        return on;
    };
    auto noteOffEvent = [](int id) {
        auto* off = new SynthEventNoteOff;
        off->noteId = id;
        return off;
    };
    post(noteOnEvent(1, 60));
    // Fill the queue past its capacity with releases of a note that is not playing.
    for (std::size_t i = 0; i < EventRing::kCapacity + 50; ++i)
        post(noteOffEvent(999));
    post(noteOffEvent(1));
    post(noteOnEvent(2, 64));
    EXPECT_EQ(synth.postedOverflowCount(), 53u);

    // One block takes what the queue holds; the rest waits outside, in order.
    enginetest::renderBlocks(synth, 1);
    EXPECT_GE(voiceOf(1), 0);
    EXPECT_EQ(voiceOf(2), -1);
    // The frame moves the waiting events in; the release and the later note follow.
    synth.movePostedOverflow();
    EXPECT_EQ(synth.postedOverflowCount(), 0u);
    enginetest::renderBlocks(synth, 1);
    EXPECT_EQ(voiceOf(1), -1);
    EXPECT_GE(voiceOf(2), 0);
    EXPECT_TRUE(synth.eventQueue.empty());
}
