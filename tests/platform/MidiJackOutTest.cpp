// Integration test: what Tessaro sends (the engine's notes and a mapped knob's Control Change)
// leaves through its virtual output on a private "jackd -d dummy" and is read back by another
// client. Skipped where no JACK server can be started. Every wait is bounded.
#include "App.h"
#include "dsp/EngineRates.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "platform/RtMidiPort.h"
#include "screens/CcParams.h"

#include "JackTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Heard {
    std::vector<MidiMessage> messages;
    bool has(int status, int data1, int data2) const
    {
        for (const MidiMessage& m : messages)
            if (m.status == status && m.data1 == data1 && m.data2 == data2)
                return true;
        return false;
    }
};

// Sends every 50 ms until the reader has heard all wanted messages (a JACK connection takes
// effect a cycle or more after it is made); gives up after five seconds.
template <typename Send>
bool sendUntilHeard(MidiInput& reader, Heard& heard, Send send, const std::vector<std::vector<int>>& wanted)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto nextSend = std::chrono::steady_clock::now();
    MidiMessage buf[32];
    while (std::chrono::steady_clock::now() < end) {
        if (std::chrono::steady_clock::now() >= nextSend) {
            send();
            nextSend += std::chrono::milliseconds(50);
        }
        const int n = reader.readMessages(buf, 32);
        heard.messages.insert(heard.messages.end(), buf, buf + n);
        bool all = true;
        for (const auto& w : wanted)
            all = all && heard.has(w[0], w[1], w[2]);
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(MidiJackOut, NotesAndMappedCcLeaveThroughTheVirtualOutput)
{
    JackTestServer server;
    if (!server.running())
        GTEST_SKIP() << "no JACK server could be started here: " << server.why();

    std::string reason;
    auto outBackend = createRtMidiOut("Tessaro", MidiSystemApi::JackOnly, reason);
    ASSERT_TRUE(outBackend) << reason;
    MidiOutput out(std::move(outBackend), "");
    // A server that has only just come up may refuse a client for a moment on a busy machine:
    // the port is asked for again for up to two seconds.
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !opened; ++attempt) {
        opened = out.openVirtualPort("Tessaro [virtual]");
        if (!opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(opened) << out.lastError();
    out.setChannel(0);
    out.setSendVelocity(false);

    auto inBackend = createRtMidiIn("Reader", MidiSystemApi::JackOnly, reason);
    ASSERT_TRUE(inBackend) << reason;
    MidiInput reader(std::move(inBackend), "");
    ASSERT_GE(reader.reopenPortByName("Tessaro [virtual]", "from-tessaro"), 0) << reader.lastError();

    auto synth = std::make_unique<Synth>();
    synth->setMidiOut(&out);
    Synth* savedSynth = mainSynth;
    mainSynth = synth.get();
    ccParamTable.build();
    assignCc("fil:cutoff", 20);

    std::vector<float> block(2 * NStep);
    auto playAndTurn = [&] {
        auto* on = new SendMidiEventNoteOn;
        on->note = 60;
        on->velocity = 37;
        synth->postEvent(on);
        auto* off = new SendMidiEventNoteOff;
        off->note = 60;
        synth->postEvent(off);
        std::thread audio([&] { synth->render(block.data(), NStep); });
        audio.join();
        sendMappedCc("fil:cutoff", 1.0f); // the knob at its top, from the main thread
    };
    Heard heard;
    const bool ok = sendUntilHeard(reader, heard, playAndTurn, {{0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 20, 127}});
    mainSynth = savedSynth;
    ccParamTable.build();
    out.stopSender();
    EXPECT_TRUE(ok) << "heard " << heard.messages.size() << " messages in 5 s";
    EXPECT_EQ(out.droppedCount(), 0u);
}

} // namespace
