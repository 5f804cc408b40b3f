// Playing the keyboard into the engine: touches on a 1024 x 768 screen, with and without the
// wheel strips beside it, go through the window to the keyboard, and the engine's blocks turn
// them into voices and MIDI out.
#include "KeyboardFixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "gfx/Layout.h"
#include "ui/ScaleSlider.h"

namespace {

using Message = RecordingMidiOutSink::Message;

struct Sent {
    int status, data1, data2;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> takeSent(RecordingMidiOutSink& midi)
{
    std::vector<Sent> out;
    for (const Message& m : midi.messages())
        out.push_back({m.status, m.data1, m.data2});
    midi.clear();
    return out;
}

void PrintTo(const Sent& s, std::ostream* os)
{
    *os << std::hex << s.status << std::dec << ' ' << s.data1 << ' ' << s.data2;
}

// The voice carrying a note, or -1.
int voiceWithNote(const Synth& synth, int note)
{
    for (int i = 0; i < Synth::kVoices; ++i)
        if (synth.voices[i].note == note && synth.voices[i].amp.gate)
            return i;
    return -1;
}

TEST(KeyboardPlay, FingersOnTheDefaultRangeSoundTheirKeys)
{
    resetAudioRatesToDefaults();
    for (const LayoutId id : {ScaleSlider::kLayoutId, ScaleSlider::kLayoutIdWithStrips}) {
        SCOPED_TRACE(id);
        WidgetHarness h;
        Synth& synth = h.synth();
        synth.mono = false; // a polyphonic patch
        synth.legato = false;
        const LayoutRect r = Layout(1).rect(id);
        ScaleSlider* kb = keyboardtest::addKeyboard(h, ViewRect{r.x, r.y, r.width, r.height});
        h.frame();
        kb->resetKeyRange();
        std::vector<float> block(2 * NStep);
        auto render = [&] { synth.render(block.data(), NStep); };

        // The centre of the right-most shown key lies at 930 - w/2 on both widths.
        const float y = r.y + 30.0f; // the top of the key: full velocity
        const Point rightMost{930.0f - 13.0f, y};
        const float p = kb->keyPitch();
        const Point leftOfIt{rightMost.x - p, y};

        h.begin(rightMost, 0);
        render();
        EXPECT_EQ(takeSent(h.midi), (std::vector<Sent>{{0x90, 68, 127}}));
        const int first = voiceWithNote(synth, 68);
        ASSERT_GE(first, 0);

        // A second finger plays while the first is held.
        h.begin(leftOfIt, 1);
        render();
        EXPECT_EQ(takeSent(h.midi), (std::vector<Sent>{{0x90, 67, 127}}));
        EXPECT_GE(voiceWithNote(synth, 67), 0);
        EXPECT_EQ(voiceWithNote(synth, 68), first);
        // Lifting it ends only its note.
        h.end(leftOfIt, 1);
        render();
        EXPECT_EQ(takeSent(h.midi), (std::vector<Sent>{{0x80, 67, 0}}));
        EXPECT_LT(voiceWithNote(synth, 67), 0);
        EXPECT_EQ(voiceWithNote(synth, 68), first);
        h.end(rightMost, 0);
        render();
        EXPECT_EQ(takeSent(h.midi), (std::vector<Sent>{{0x80, 68, 0}}));
        EXPECT_LT(voiceWithNote(synth, 68), 0);

        // Sliding from the key left of it to its centre moves the note from 67 to 68.
        h.begin(leftOfIt, 2);
        render();
        takeSent(h.midi);
        const int sliding = voiceWithNote(synth, 67);
        ASSERT_GE(sliding, 0);
        h.move(rightMost, 2);
        render();
        EXPECT_EQ(takeSent(h.midi), (std::vector<Sent>{{0xB0, 84, 67}, {0x90, 68, 127}, {0x80, 67, 0}}));
        EXPECT_EQ(voiceWithNote(synth, 68), sliding);
        h.end(rightMost, 2);
        render();
        EXPECT_EQ(takeSent(h.midi), (std::vector<Sent>{{0x80, 68, 0}}));
        EXPECT_FALSE(synth.voices[sliding].amp.gate);
    }
}

} // namespace
