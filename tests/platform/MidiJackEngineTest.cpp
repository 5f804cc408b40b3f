// Integration test: notes sent through a real MIDI port (our JACK back end on a private
// "jackd -d dummy") reach the engine, which plays and releases them. Skipped where no JACK
// server can be started. Every wait is bounded; the server is stopped at the end.
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "platform/RtMidiPort.h"

#include "JackCycleWatch.h"
#include "JackTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

struct ClockUi : EngineUiSink {
    std::vector<double> ticks;
    void clockTick(double t) override { ticks.push_back(t); }
};

// Sends until pred() holds, rendering a block at each of the server's cycles. Resending is
// harmless: a repeated note on restarts its voice.
template <typename Send, typename Pred>
bool sendUntilHeard(Synth& synth, Send send, Pred pred)
{
    std::vector<float> block(2 * NStep);
    return sendAtCyclesUntilHeard(send, [&] {
        synth.render(block.data(), NStep);
        return pred();
    });
}

TEST(MidiJackEngine, NotesThroughARealPortReachTheEngine)
{
    JackTestServer server;
    if (!server.running())
        GTEST_SKIP() << "no JACK server could be started here: " << server.why();

    std::string reason;
    auto inBackend = createRtMidiIn("Tessaro", MidiSystemApi::JackOnly, reason);
    ASSERT_TRUE(inBackend) << reason;
    MidiInput in(std::move(inBackend), "");
    ASSERT_TRUE(in.openVirtualPort("Tessaro [virtual]")) << in.lastError();

    auto outBackend = createRtMidiOut("Keyboard", MidiSystemApi::JackOnly, reason);
    ASSERT_TRUE(outBackend) << reason;
    MidiOutput keyboard(std::move(outBackend), "");
    const std::vector<std::string> ports = keyboard.portNames();
    const int port = keyboard.findPort("Tessaro [virtual]");
    ASSERT_TRUE(port < static_cast<int>(ports.size()) && ports[port].find("Tessaro [virtual]") != std::string::npos);
    ASSERT_TRUE(keyboard.openPort(port, "to-tessaro")) << keyboard.lastError();

    auto synth = std::make_unique<Synth>();
    ClockUi ui;
    EngineBinding binding;
    binding.ui = &ui;
    synth->bind(binding);
    synth->applyMode(SynthEventSetMode::Mode::Mono, false);
    synth->setMidiInput(&in);

    auto playChord = [&] {
        keyboard.sendNoteOn(60, 100, 0);
        keyboard.sendNoteOn(67, 80, 0);
        const uint8_t clock = 0xF8;
        keyboard.send(&clock, 1);
    };
    auto voiceWithId = [&](int id) -> Voice* {
        for (Voice& v : synth->voices)
            if (v.noteId == id && v.amp.gate)
                return &v;
        return nullptr;
    };
    ASSERT_TRUE(sendUntilHeard(*synth, playChord, [&] { return voiceWithId(60) && voiceWithId(67) && !ui.ticks.empty(); }))
        << "the engine did not hear the notes within 20 s";
    EXPECT_NEAR(voiceWithId(67)->velocity, 80.0f / 127.0f, 1e-6f);
    EXPECT_GT(ui.ticks[0], 0.0); // absolute seconds, not the library's delta

    auto releaseChord = [&] {
        keyboard.sendNoteOff(60, 0, 0);
        keyboard.sendNoteOff(67, 0, 0);
    };
    EXPECT_TRUE(sendUntilHeard(*synth, releaseChord, [&] { return !voiceWithId(60) && !voiceWithId(67); }))
        << "the note offs did not arrive within 20 s";
    synth->setMidiInput(nullptr);
}

} // namespace
