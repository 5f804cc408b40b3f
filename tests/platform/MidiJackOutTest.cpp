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

#include "JackCycleWatch.h"
#include "JackTestClients.h"
#include "JackTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <type_traits>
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

// Sends until the reader has heard all wanted messages, reading at each of the server's cycles.
template <typename Send>
bool sendUntilHeard(MidiInput& reader, Heard& heard, Send send, const std::vector<std::vector<int>>& wanted)
{
    MidiMessage buf[32];
    return sendAtCyclesUntilHeard(send, [&] {
        const int n = reader.readMessages(buf, 32);
        heard.messages.insert(heard.messages.end(), buf, buf + n);
        bool all = true;
        for (const auto& w : wanted)
            all = all && heard.has(w[0], w[1], w[2]);
        return all;
    });
}

// A private server with Tessaro's output client and its virtual port.
class MidiJackOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "no JACK server could be started here: " << server.why();
        output = openVirtual<MidiOutput>("Tessaro", "Tessaro [virtual]", reason);
        ASSERT_TRUE(output) << reason;
    }
    JackTestServer server;
    std::string reason;
    std::unique_ptr<MidiOutput> output;
};

TEST_F(MidiJackOut, NotesAndMappedCcLeaveThroughTheVirtualOutput)
{
    MidiOutput& out = *output;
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
    EXPECT_TRUE(ok) << "heard " << heard.messages.size() << " messages in 20 s";
    EXPECT_EQ(out.droppedCount(), 0u);
}

// Choosing "Off" or another port closes the chosen port; the virtual ports, input and output,
// stay for the programs that read or feed them (the JACK back end keeps one port per client).
TEST_F(MidiJackOut, VirtualPortsOutliveClosingTheChosenPort)
{
    std::unique_ptr<MidiInput> input = openVirtual<MidiInput>("Tessaro", "Tessaro [virtual]", reason);
    ASSERT_TRUE(input) << reason;
    MidiOutput& out = *output;
    MidiInput& in = *input;
    // Another program with an input and an output port for the chosen ports to connect to.
    std::unique_ptr<MidiInput> device = openVirtual<MidiInput>("Device", "Device in", reason);
    ASSERT_TRUE(device) << reason;
    std::unique_ptr<MidiOutput> deviceSender = openVirtual<MidiOutput>("Device", "Device out", reason);
    ASSERT_TRUE(deviceSender) << reason;

    auto listedBy = [](std::vector<std::string> names) {
        for (const std::string& n : names)
            if (n.find("Tessaro [virtual]") != std::string::npos)
                return true;
        return false;
    };
    auto readerIn = createRtMidiIn("Reader", MidiSystemApi::JackOnly, reason);
    ASSERT_TRUE(readerIn) << reason;
    MidiInput reader(std::move(readerIn), "");
    auto feederOut = createRtMidiOut("Feeder", MidiSystemApi::JackOnly, reason);
    ASSERT_TRUE(feederOut) << reason;
    MidiOutput feeder(std::move(feederOut), "");

    // Nothing chosen ("Off" at start-up), then a port chosen and closed again.
    const int toDevice = out.findPort("Device in");
    const int fromDevice = in.findPort("Device out");
    ASSERT_GE(toDevice, 0);
    ASSERT_GE(fromDevice, 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "nothing chosen, closed" : "a port chosen, closed");
        if (round == 1) {
            ASSERT_TRUE(out.openPort(toDevice)) << out.lastError();
            ASSERT_TRUE(in.openPort(fromDevice)) << in.lastError();
        }
        out.closePort();
        in.closePort();
        EXPECT_TRUE(listedBy(reader.portNames())) << "the virtual output is gone";
        EXPECT_TRUE(listedBy(feeder.portNames())) << "the virtual input is gone";

        ASSERT_GE(reader.reopenPortByName("Tessaro [virtual]", "from-tessaro"), 0) << reader.lastError();
        Heard heard;
        const int note = 60 + round;
        EXPECT_TRUE(sendUntilHeard(reader, heard, [&] { out.sendNoteOn(note, 90, 0); }, {{0x90, note, 90}}))
            << "nothing read from the virtual output";
        ASSERT_GE(feeder.reopenPortByName("Tessaro [virtual]", "to-tessaro"), 0) << feeder.lastError();
        Heard fed;
        EXPECT_TRUE(sendUntilHeard(in, fed, [&] { feeder.sendNoteOn(note, 80, 0); }, {{0x90, note, 80}}))
            << "nothing reached the virtual input";
    }
    out.stopSender();
    feeder.stopSender();
    deviceSender->stopSender();
}

} // namespace
