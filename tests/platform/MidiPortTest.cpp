// Tests of the MIDI port wrappers: loopback delivery, filtering, time stamps, the busy port,
// a system without MIDI.
#include "platform/AlsaPortWatcher.h"
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "platform/RtMidiPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

// Reads in batches of 64 until readMessages returns zero or less, so it returns everything queued
// at the moment of the call. A locked port also returns 0, so a drain during a lock would come
// back empty.
std::vector<MidiMessage> drain(MidiInput& in)
{
    std::vector<MidiMessage> all;
    MidiMessage buf[64];
    int n = 0;
    while ((n = in.readMessages(buf, 64)) > 0)
        all.insert(all.end(), buf, buf + n);
    return all;
}

// The input opens the virtual port first so that the output can find it by name. EXPECT is used
// because gtest's fatal assertions cannot be used in a constructor; a failed open is still
// reported.
struct LoopbackPair {
    std::shared_ptr<LoopbackMidiBus> bus = std::make_shared<LoopbackMidiBus>();
    std::unique_ptr<MidiInput> in = MidiInput::createLoopback(bus);
    std::unique_ptr<MidiOutput> out = MidiOutput::createLoopback(bus);
    LoopbackPair()
    {
        EXPECT_TRUE(in->openVirtualPort("Tessaro [virtual]"));
        EXPECT_TRUE(out->openPort(out->findPort("Tessaro [virtual]")));
    }
};

TEST(LoopbackMidi, DeliversShortMessagesAndFiltersSysexAndActiveSensing)
{
    LoopbackPair p;
    // Seven messages are sent: active sensing (0xFE) and the sysex block must vanish, while the
    // clock (0xF8) and start (0xFA) real-time bytes pass.
    const std::vector<std::vector<uint8_t>> sent = {
        {0x90, 60, 100}, {0xFE}, {0xF8}, {0xF0, 0x7E, 0xF7}, {0xB0, 7, 64}, {0xC3, 5}, {0xFA},
    };
    for (const auto& m : sent)
        p.out->send(m.data(), m.size());
    const std::vector<MidiMessage> got = drain(*p.in);
    struct Want { uint8_t s, d1, d2; };
    // Five messages are expected, in send order. Data bytes a message lacks read as 0, so the
    // two-byte program change {0xC3, 5} arrives with data2 0 and the one-byte clock with both data
    // bytes 0.
    const Want want[] = {{0x90, 60, 100}, {0xF8, 0, 0}, {0xB0, 7, 64}, {0xC3, 5, 0}, {0xFA, 0, 0}};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].status, want[i].s) << i;
        EXPECT_EQ(got[i].data1, want[i].d1) << i;
        EXPECT_EQ(got[i].data2, want[i].d2) << i;
    }
}

TEST(LoopbackMidi, AVirtualOutputNeverFeedsAVirtualInputOfTheSameName)
{
    // The app opens a virtual input and a virtual output of one name: what it sends must reach
    // a program connected to its output, never come back in as its own input.
    auto bus = std::make_shared<LoopbackMidiBus>();
    auto appIn = MidiInput::createLoopback(bus);
    auto appOut = MidiOutput::createLoopback(bus);
    auto other = MidiInput::createLoopback(bus);
    ASSERT_TRUE(appIn->openVirtualPort("Tessaro [virtual]"));
    ASSERT_TRUE(appOut->openVirtualPort("Tessaro [virtual]"));
    ASSERT_TRUE(other->openPort(other->findPort("Tessaro [virtual]")));
    const uint8_t note[] = {0x90, 60, 100};
    appOut->send(note, sizeof note);
    appOut->flush();
    // The app's own input shares the name but must receive nothing from the app's output.
    EXPECT_TRUE(drain(*appIn).empty());
    EXPECT_EQ(drain(*other).size(), 1u);
    // A controller playing into the app's virtual input still reaches it.
    bus->deliver("Tessaro [virtual]", note, sizeof note);
    EXPECT_EQ(drain(*appIn).size(), 1u);
}

TEST(LoopbackMidi, TimeStampsAreAbsoluteAndRising)
{
    LoopbackPair p;
    const uint8_t clock = 0xF8;
    p.out->send(&clock, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    p.out->send(&clock, 1);
    const std::vector<MidiMessage> got = drain(*p.in);
    ASSERT_EQ(got.size(), 2u);
    // Only the sign is checked; the clock's origin is not pinned down here.
    EXPECT_GE(got[0].timestamp, 0.0); // seconds since the process clock started
    const double gap = got[1].timestamp - got[0].timestamp;
    // The 5 ms sleep must show as at least 4 ms, leaving 1 ms of slack; the 1 s bound catches
    // stamps in the wrong unit.
    EXPECT_GE(gap, 0.004);
    EXPECT_LT(gap, 1.0);
}

TEST(LoopbackMidi, QueueHoldsAtMost1024Messages)
{
    LoopbackPair p;
    const uint8_t note[] = {0x90, 60, 1};
    for (int i = 0; i < 1500; ++i)
        p.out->send(note, 3);
    // 1500 are sent and 1024 kept; which 476 are lost is not checked.
    EXPECT_EQ(drain(*p.in).size(), 1024u);
}

TEST(LoopbackMidi, BusyPortSkipsThePollAndKeepsTheMessages)
{
    LoopbackPair p;
    const uint8_t note[] = {0x90, 60, 1};
    p.out->send(note, 3);
    MidiMessage buf[4];
    {
        // While the returned lock is alive, readMessages returns 0 at once and leaves the message
        // queued; leaving the block releases it, and the next read gets the message.
        auto held = p.in->lockPort();
        EXPECT_EQ(p.in->readMessages(buf, 4), 0);
    }
    EXPECT_EQ(p.in->readMessages(buf, 4), 1);
}

TEST(LoopbackMidi, FindPortFollowsTheSetupPageRules)
{
    auto bus = std::make_shared<LoopbackMidiBus>();
    auto outA = MidiOutput::createLoopback(bus);
    auto outB = MidiOutput::createLoopback(bus);
    outA->openVirtualPort("Keys AB");
    outB->openVirtualPort("Keys A");
    auto in = MidiInput::createLoopback(bus);
    // Ports: "Loopback", "Keys AB", "Keys A".
    EXPECT_EQ(in->findPort("Off"), -1);
    // "Keys A" also matches "Keys AB" at index 1, so the first match in list order wins even over
    // an exact name.
    EXPECT_EQ(in->findPort("Keys A"), 1); // the first port whose name contains the text
    EXPECT_EQ(in->findPort("Keys AB"), 1);
    // The empty text matches every name, so the first port, "Loopback" at index 0, is chosen.
    EXPECT_EQ(in->findPort(""), 0);
    EXPECT_EQ(in->findPort("Gone"), -1); // a vanished port opens nothing
    // Index 7 is past the three ports: the open fails and leaves a message in lastError.
    EXPECT_FALSE(in->openPort(7));
    EXPECT_FALSE(in->lastError().empty());
    EXPECT_TRUE(in->openPort(2));
    const uint8_t cc[] = {0xB0, 1, 2};
    outB->send(cc, 3);
    outA->send(cc, 3);
    // outA also sends, but only index 2, "Keys A", is open, so one message arrives.
    EXPECT_EQ(drain(*in).size(), 1u); // only "Keys A" is connected
    in->closePort();
    outB->send(cc, 3);
    EXPECT_TRUE(drain(*in).empty());
}

TEST(MidiSystem, UnavailableInputAndOutputNeverThrow)
{
    // A null back end with a reason string stands for a machine whose MIDI system could not be
    // opened.
    MidiInput in(nullptr, "ALSA: no sequencer");
    MidiOutput out(nullptr, "ALSA: no sequencer");
    EXPECT_FALSE(in.available());
    EXPECT_TRUE(in.portNames().empty());
    EXPECT_FALSE(in.openPort(0));
    EXPECT_FALSE(in.openVirtualPort("Tessaro [virtual]"));
    MidiMessage buf[2];
    EXPECT_EQ(in.readMessages(buf, 2), 0);
    const uint8_t note[] = {0x90, 60, 1};
    EXPECT_FALSE(out.send(note, 3));
    EXPECT_FALSE(out.trySend(note, 3));
    EXPECT_STREQ(out.apiName(), "none");
}

TEST(MidiSystem, CreatingTheSystemClientsNeverThrows)
{
    std::unique_ptr<MidiInput> in;
    std::unique_ptr<MidiOutput> out;
    ASSERT_NO_THROW(in = MidiInput::createSystem("Tessaro"));
    ASSERT_NO_THROW(out = MidiOutput::createSystem("Tessaro"));
    ASSERT_TRUE(in && out);
    // The reason is checked only where the system is unavailable; either way portNames must not
    // throw.
    if (!in->available()) {
        EXPECT_FALSE(in->unavailableReason().empty());
    }
    EXPECT_NO_THROW(in->portNames());
    EXPECT_NO_THROW(out->portNames());
}

} // namespace

TEST(LoopbackMidi, AGivenClockStampsTheMessagesExactly)
{
    auto bus = std::make_shared<LoopbackMidiBus>();
    double now = 2.0;
    // The injected clock replaces real time, so stamps can be compared exactly.
    std::unique_ptr<MidiInput> in = MidiInput::createLoopback(bus, [&now] { return now; });
    std::unique_ptr<MidiOutput> out = MidiOutput::createLoopback(bus);
    ASSERT_TRUE(in->openVirtualPort("Tessaro [virtual]"));
    ASSERT_TRUE(out->openPort(out->findPort("Tessaro [virtual]")));
    const uint8_t tick = 0xF8;
    // Clock ticks 1/48 s apart (120 beats per minute, 24 ticks a beat), read in two batches.
    for (int i = 0; i < 3; ++i) {
        out->send(&tick, 1);
        now += 1.0 / 48.0;
    }
    // The first drain happens at 2 + 3/48 yet yields 2, 2 + 1/48 and 2 + 2/48, so each message is
    // stamped when it is sent, not when it is read.
    std::vector<MidiMessage> got = drain(*in);
    now += 1.0;
    out->send(&tick, 1);
    const std::vector<MidiMessage> later = drain(*in);
    got.insert(got.end(), later.begin(), later.end());
    ASSERT_EQ(got.size(), 4u);
    EXPECT_DOUBLE_EQ(got[0].timestamp, 2.0);
    EXPECT_DOUBLE_EQ(got[1].timestamp, 2.0 + 1.0 / 48.0);
    EXPECT_DOUBLE_EQ(got[2].timestamp, 2.0 + 2.0 / 48.0);
    // After the loop, now is 2 + 3/48; the extra second gives the fourth stamp.
    EXPECT_DOUBLE_EQ(got[3].timestamp, 2.0 + 3.0 / 48.0 + 1.0);
}

// The ALSA watcher where there is no sequencer (as on this build machine): it watches
// nothing, says why and never reports a change.
TEST(AlsaPortWatcher, WithoutASequencerItWatchesNothingAndSaysWhy)
{
    // Only a machine without the sequencer device exercises this path.
    if (access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    AlsaPortWatcher watcher("Tessaro");
    // After arm, watching() must stay false and why() must explain it.
    watcher.arm();
    EXPECT_FALSE(watcher.watching());
    EXPECT_FALSE(watcher.why().empty());
    EXPECT_FALSE(watcher.takeChange());
}
