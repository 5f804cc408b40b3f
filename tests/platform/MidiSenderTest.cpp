// The MIDI output's sender thread: due-time order across the main and the audio thread's
// queues, send delays (the engine's legato spacing), nothing lost under load, no allocation on
// the audio thread, drops counted on a full queue, and the drain on quit.
#include "support/AllocationCounter.h"

#include "dsp/EngineRates.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "platform/MidiOutput.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <atomic>

#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kMs = 1000000; // host ticks (ns)

struct Sent {
    std::vector<int> bytes;
    std::uint64_t at = 0; // host time of the send
};

// A back end that keeps what the sender hands it, with the time.
class RecordingOut : public MidiOutBackend {
public:
    const char* apiName() const override { return "recording"; }
    std::vector<std::string> portNames(std::string&) override { return {"Sink"}; }
    bool openPort(unsigned, const std::string&, std::string&) override { return _open = true; }
    bool openVirtualPort(const std::string&, std::string&) override { return true; }
    void closePort() override { _open = false; }
    bool isPortOpen() const override { return _open; }
    bool send(const uint8_t* bytes, std::size_t size, std::string&) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _sent.push_back({std::vector<int>(bytes, bytes + size), hostNanoseconds()});
        return true;
    }
    std::vector<Sent> sent()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _sent;
    }

private:
    std::mutex _mutex;
    std::vector<Sent> _sent;
    bool _open = false;
};

struct SenderRig {
    SenderRig()
    {
        auto backend = std::make_unique<RecordingOut>();
        recorder = backend.get();
        out = std::make_unique<MidiOutput>(std::move(backend), "");
    }
    RecordingOut* recorder = nullptr;
    std::unique_ptr<MidiOutput> out;
};

TEST(MidiSender, SendsInDueTimeOrderAndNeverEarly)
{
    SenderRig rig;
    std::uint64_t queuedAt = 0;
    // The delays leave room for a loaded machine: the main thread's send below must come
    // before the first delayed one falls due, whatever the scheduler does meanwhile.
    std::thread audio([&] {
        queuedAt = hostNanoseconds();
        rig.out->sendNoteOn(60, 100, 400 * kMs);
        rig.out->sendControlChange(84, 59, 200 * kMs);
        rig.out->sendNoteOff(59, 0, 0);
    });
    audio.join();
    rig.out->sendControlChange(1, 5, 0);
    rig.out->flush();
    const std::vector<Sent> sent = rig.recorder->sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].bytes, (std::vector<int>{0x80, 59, 0}));
    EXPECT_EQ(sent[1].bytes, (std::vector<int>{0xB0, 1, 5}));
    EXPECT_EQ(sent[2].bytes, (std::vector<int>{0xB0, 84, 59}));
    EXPECT_EQ(sent[3].bytes, (std::vector<int>{0x90, 60, 100}));
    EXPECT_GE(sent[2].at, queuedAt + 200 * kMs);
    EXPECT_GE(sent[3].at, queuedAt + 400 * kMs);
}

TEST(MidiSender, EngineLegatoSendsKeepTheirSpacing)
{
    SenderRig rig;
    auto synth = std::make_unique<Synth>();
    synth->setMidiOut(rig.out.get());
    auto* legato = new SendMidiEventPolyLegato;
    legato->previousNote = 60;
    legato->newNote = 62;
    legato->velocity = 90;
    synth->postEvent(legato);
    auto* next = new SendMidiEventNoteOn; // must wait until the transition is over
    next->note = 64;
    next->velocity = 80;
    synth->postEvent(next);
    std::vector<float> block(2 * NStep);
    const std::uint64_t start = hostNanoseconds();
    std::thread audio([&] { synth->render(block.data(), NStep); });
    audio.join();
    rig.out->flush();
    const std::vector<Sent> sent = rig.recorder->sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].bytes, (std::vector<int>{0xB0, 84, 60}));
    EXPECT_EQ(sent[1].bytes, (std::vector<int>{0x90, 62, 90}));
    EXPECT_EQ(sent[2].bytes, (std::vector<int>{0x80, 60, 0}));
    EXPECT_EQ(sent[3].bytes, (std::vector<int>{0x90, 64, 80}));
    // 1 ms apart, and the next note only after the 3 ms transition.
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(sent[std::size_t(i)].at, start + std::uint64_t(i) * kMs) << i;
}

TEST(MidiSender, TenThousandMessagesFromBothThreadsArriveInOrderWithoutAllocating)
{
    SenderRig rig;
    constexpr int kEach = 5000;
    std::atomic<int> audioPushed{0}, mainPushed{0};
    // A busy machine may keep the sender off the processor for a while: each producer keeps at
    // most a quarter of its queue in flight, as a real audio thread (a few messages a block) and
    // the main thread (a few a frame) always do. It waits for the sender to catch up, at most
    // 20 s.
    auto letTheSenderCatchUp = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            const std::uint64_t pushed = std::uint64_t(audioPushed.load()) + std::uint64_t(mainPushed.load());
            if (rig.out->sentCount() + MidiOutput::kQueueCapacity / 4 >= pushed)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::thread audio([&] {
        for (int i = 0; i < kEach; ++i) {
            alloccount::start("a MIDI send on the audio thread");
            rig.out->sendControlChange(i >> 7, i & 127, 0);
            alloccount::stop();
            audioPushed.fetch_add(1);
            if (i % 256 == 255) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // about one audio block
                letTheSenderCatchUp();
            }
        }
    });
    for (int i = 0; i < kEach; ++i) {
        rig.out->sendChannelMessage(0xE0, i & 127, i >> 7, 0);
        mainPushed.fetch_add(1);
        if (i % 256 == 255) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // a frame's share
            letTheSenderCatchUp();
        }
    }
    audio.join();
    rig.out->flush();
    EXPECT_EQ(rig.out->droppedCount(), 0u);
    EXPECT_EQ(rig.out->sentCount(), 2u * kEach);
    const std::vector<Sent> sent = rig.recorder->sent();
    ASSERT_EQ(sent.size(), 2u * kEach);
    int nextAudio = 0;
    int nextMain = 0;
    for (const Sent& s : sent) {
        if (s.bytes[0] == 0xB0)
            EXPECT_EQ((s.bytes[1] << 7) | s.bytes[2], nextAudio++);
        else
            EXPECT_EQ((s.bytes[2] << 7) | s.bytes[1], nextMain++);
    }
    EXPECT_EQ(nextAudio, kEach);
    EXPECT_EQ(nextMain, kEach);
}

TEST(MidiSender, AFullQueueCountsItsDropsAndQuitDropsWhatIsNotDue)
{
    SenderRig rig;
    constexpr int kPushed = 3 * int(MidiOutput::kQueueCapacity) + 1000; // beyond queue and sender
    std::thread audio([&] {
        for (int i = 0; i < kPushed; ++i)
            rig.out->sendNoteOn(60, 1, 10000 * kMs); // ten seconds away
    });
    audio.join();
    EXPECT_GT(rig.out->droppedCount(), 0u);
    rig.out->stopSender(); // nothing falls due within 100 ms: all dropped, none sent
    EXPECT_EQ(rig.out->droppedCount(), std::uint64_t(kPushed));
    EXPECT_EQ(rig.out->sentCount(), 0u);
}

TEST(MidiSender, QuitSendsWhatFallsDueWithinAHundredMilliseconds)
{
    SenderRig rig;
    rig.out->sendNoteOn(60, 100, 30 * kMs);
    rig.out->sendNoteOff(60, 0, 1000 * kMs);
    rig.out->stopSender();
    const std::vector<Sent> sent = rig.recorder->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, (std::vector<int>{0x90, 60, 100}));
    EXPECT_EQ(rig.out->droppedCount(), 1u);
    const uint8_t note[] = {0x90, 61, 1};
    EXPECT_FALSE(rig.out->send(note, 3)); // stopped
}

TEST(MidiSender, PortChangesFallBetweenSends)
{
    SenderRig rig;
    constexpr int kCount = 2000;
    std::thread audio([&] {
        for (int i = 0; i < kCount; ++i) {
            rig.out->sendControlChange(7, i & 127, 0);
            if (i % 200 == 199)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 200; ++i)
        rig.out->openPort(0);
    audio.join();
    rig.out->flush();
    EXPECT_EQ(rig.out->sentCount() + rig.out->failedCount() + rig.out->droppedCount(), std::uint64_t(kCount));
    EXPECT_EQ(rig.out->droppedCount(), 0u);
}

} // namespace
