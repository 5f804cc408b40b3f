// The MIDI output's sender thread: due-time order across the main and the audio thread's
// queues, due times (the engine's legato spacing), nothing lost under load, no allocation on the
// audio thread, drops counted on a full queue, and the drain on quit.
//
// Wherever a result depends on time, the engine and the sender read a clock that the test moves,
// and the test waits for the sender to act on each move; so a busy machine that keeps a thread off
// the processor for a while changes nothing but how long the test takes.
#include "support/AllocationCounter.h"

#include "dsp/EngineRates.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "platform/MidiOutput.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kMs = 1000000; // host ticks (ns)
constexpr std::uint64_t kStart = 5000 * kMs;

// The test's clock. The engine and the output take a plain function, so its state is global;
// one test at a time uses it. A reading can be made to move it: after a given thread has read
// it n times, the time jumps, as if that thread had been held up right after its n-th reading.
namespace testclock {

std::atomic<std::uint64_t> now{kStart};
std::atomic<std::thread::id> watched{};
std::atomic<int> readsLeft{0};
std::atomic<std::uint64_t> jumpTo{0};

std::uint64_t read()
{
    const std::uint64_t t = now.load();
    if (readsLeft.load() > 0 && std::this_thread::get_id() == watched.load() && readsLeft.fetch_sub(1) == 1)
        now.store(jumpTo.load());
    return t;
}

void reset()
{
    readsLeft.store(0);
    now.store(kStart);
}

void jumpAfterReads(std::thread::id who, int reads, std::uint64_t to)
{
    readsLeft.store(0);
    watched.store(who);
    jumpTo.store(to);
    readsLeft.store(reads);
}

} // namespace testclock

// Waits until done() holds; false if it never did. The bound is a count of looks 100 us apart
// (half a minute at the least), not a time: a machine that stops the whole process for a while
// must not use it up while the thread waited for stands still too.
template <class F>
bool waitUntil(F done)
{
    for (int looks = 0; looks < 300000; ++looks) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return done();
}

struct Sent {
    std::vector<int> bytes;
    std::uint64_t at = 0; // the test clock's time at the send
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
        _sent.push_back({std::vector<int>(bytes, bytes + size), testclock::now.load()});
        return true;
    }
    std::vector<Sent> sent()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _sent;
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _sent.size();
    }

private:
    std::mutex _mutex;
    std::vector<Sent> _sent;
    bool _open = false;
};

struct SenderRig {
    // On the test clock (at kStart), or on the host clock for the tests whose results do not
    // depend on time.
    explicit SenderRig(bool testClock = true) : onTestClock(testClock)
    {
        testclock::reset();
        auto backend = std::make_unique<RecordingOut>();
        recorder = backend.get();
        out = std::make_unique<MidiOutput>(std::move(backend), "", onTestClock ? &testclock::read : nullptr);
    }
    ~SenderRig()
    {
        // A test that stopped half way may leave messages waiting on a clock that no longer
        // moves: the stop's own reading moves it past the drain.
        if (onTestClock)
            testclock::jumpAfterReads(std::this_thread::get_id(), 1,
                                      testclock::now.load() + MidiOutput::kQuitDrainNs + kMs);
        out.reset();
    }

    // Moves the test clock to t and waits until the sender has looked at its queues with the new
    // time and sent what fell due by then.
    [[nodiscard]] bool moveClockTo(std::uint64_t t)
    {
        testclock::now.store(t);
        const std::uint64_t passes = out->senderPasses();
        out->wake();
        return waitUntil([&] { return out->senderPasses() >= passes + 2; });
    }
    [[nodiscard]] bool waitForSent(std::size_t n)
    {
        return waitUntil([&] { return recorder->count() >= n; });
    }
    // Every message pushed so far has been sent, refused or dropped.
    [[nodiscard]] bool waitForAllDone(std::uint64_t pushed)
    {
        return waitUntil([&] { return out->sentCount() + out->failedCount() + out->droppedCount() >= pushed; });
    }

    bool onTestClock;
    RecordingOut* recorder = nullptr;
    std::unique_ptr<MidiOutput> out;
};

// An engine that sends through the rig's output and reads the same test clock, with a legato
// from 60 to 62 and at once a note on of 64 posted.
std::unique_ptr<Synth> legatoThenNote(SenderRig& rig)
{
    auto synth = std::make_unique<Synth>();
    synth->setHostClock(&testclock::read);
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
    return synth;
}

const std::vector<std::vector<int>> kLegatoThenNote = {
    {0xB0, 84, 60}, // the slide from 60 announced
    {0x90, 62, 90}, // the new note
    {0x80, 60, 0},  // the old note's release
    {0x90, 64, 80}, // the next note, after the transition
};

TEST(MidiSender, SendsInDueTimeOrderAndNeverEarly)
{
    SenderRig rig;
    std::thread audio([&] {
        rig.out->sendNoteOn(60, 100, kStart + 400 * kMs);
        rig.out->sendControlChange(84, 59, kStart + 200 * kMs);
        rig.out->sendNoteOff(59, 0, MidiOutSink::kNow);
    });
    audio.join();
    testclock::now += 1000; // the main thread's send comes a microsecond later
    rig.out->sendControlChange(1, 5, MidiOutSink::kNow);
    // What is due goes out at once, in the order it was queued across the two threads.
    ASSERT_TRUE(rig.waitForSent(2));
    // The rest goes out at its due time, not a nanosecond earlier.
    struct Step {
        std::uint64_t at;
        std::size_t sentBy;
    };
    for (const Step& step : {Step{200 * kMs - 1, 2}, Step{200 * kMs, 3}, Step{400 * kMs - 1, 3}, Step{400 * kMs, 4}}) {
        ASSERT_TRUE(rig.moveClockTo(kStart + step.at));
        EXPECT_EQ(rig.recorder->count(), step.sentBy) << "at +" << step.at << " ns";
    }
    const std::vector<Sent> sent = rig.recorder->sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].bytes, (std::vector<int>{0x80, 59, 0}));
    EXPECT_EQ(sent[1].bytes, (std::vector<int>{0xB0, 1, 5}));
    EXPECT_EQ(sent[2].bytes, (std::vector<int>{0xB0, 84, 59}));
    EXPECT_EQ(sent[3].bytes, (std::vector<int>{0x90, 60, 100}));
    EXPECT_EQ(sent[2].at, kStart + 200 * kMs);
    EXPECT_EQ(sent[3].at, kStart + 400 * kMs);
}

TEST(MidiSender, EngineLegatoSendsKeepTheirSpacing)
{
    SenderRig rig;
    std::unique_ptr<Synth> synth = legatoThenNote(rig);
    std::vector<float> block(2 * NStep);
    std::thread audio([&] { synth->render(block.data(), NStep); });
    audio.join();
    // 1 ms apart from the moment the transition began; the next note only after its 3 ms.
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) {
            ASSERT_TRUE(rig.moveClockTo(kStart + i * kMs - 1));
            EXPECT_EQ(rig.recorder->count(), i) << "1 ns before message " << i << " is due";
        }
        ASSERT_TRUE(rig.moveClockTo(kStart + i * kMs));
        EXPECT_EQ(rig.recorder->count(), i + 1) << "when message " << i << " is due";
    }
    const std::vector<Sent> sent = rig.recorder->sent();
    ASSERT_EQ(sent.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].bytes, kLegatoThenNote[i]) << i;
        EXPECT_EQ(sent[i].at, kStart + i * kMs) << i;
    }
}

TEST(MidiSender, ALegatoAndANoteRightAfterItKeepTheirOrderWhenTheAudioThreadIsHeldUp)
{
    // A loaded machine may hold the audio thread up after any of its clock readings, between
    // the engine's reading and the output's: here for 5 ms after each of the six in turn (the
    // legato's, its three sends', the note's and its send's).
    for (int reads = 1; reads <= 6; ++reads) {
        SCOPED_TRACE(testing::Message() << "held up after reading " << reads);
        SenderRig rig;
        std::unique_ptr<Synth> synth = legatoThenNote(rig);
        std::vector<float> block(2 * NStep);
        std::thread audio([&] {
            testclock::jumpAfterReads(std::this_thread::get_id(), reads, kStart + 5 * kMs);
            synth->render(block.data(), NStep);
        });
        audio.join();
        EXPECT_EQ(testclock::readsLeft.load(), 0) << "the audio thread was not held up";
        ASSERT_TRUE(rig.moveClockTo(kStart + 1000 * kMs));
        ASSERT_TRUE(rig.waitForSent(4));
        const std::vector<Sent> sent = rig.recorder->sent();
        ASSERT_EQ(sent.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(sent[i].bytes, kLegatoThenNote[i]) << i;
    }
}

TEST(MidiSender, TenThousandMessagesFromBothThreadsArriveInOrderWithoutAllocating)
{
    SenderRig rig(false);
    constexpr int kEach = 5000;
    std::atomic<int> audioPushed{0}, mainPushed{0};
    // A busy machine may keep the sender off the processor for a while: each producer keeps at
    // most a quarter of its queue in flight, as a real audio thread (a few messages a block) and
    // the main thread (a few a frame) always do.
    auto letTheSenderCatchUp = [&] {
        (void)waitUntil([&] {
            const std::uint64_t pushed = std::uint64_t(audioPushed.load()) + std::uint64_t(mainPushed.load());
            return rig.out->sentCount() + MidiOutput::kQueueCapacity / 4 >= pushed;
        });
    };
    std::thread audio([&] {
        for (int i = 0; i < kEach; ++i) {
            alloccount::start("a MIDI send on the audio thread");
            rig.out->sendControlChange(i >> 7, i & 127, MidiOutSink::kNow);
            alloccount::stop();
            audioPushed.fetch_add(1);
            if (i % 256 == 255) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // about one audio block
                letTheSenderCatchUp();
            }
        }
    });
    for (int i = 0; i < kEach; ++i) {
        rig.out->sendChannelMessage(0xE0, i & 127, i >> 7, MidiOutSink::kNow);
        mainPushed.fetch_add(1);
        if (i % 256 == 255) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // a frame's share
            letTheSenderCatchUp();
        }
    }
    audio.join();
    ASSERT_TRUE(rig.waitForAllDone(2u * kEach));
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
            rig.out->sendNoteOn(60, 1, kStart + 10000 * kMs); // ten seconds away
    });
    audio.join();
    EXPECT_GT(rig.out->droppedCount(), 0u);
    // Nothing falls due within 100 ms of the quit (the clock passes the drain right after the
    // quit's reading): all dropped, none sent.
    testclock::jumpAfterReads(std::this_thread::get_id(), 1, kStart + 1000 * kMs);
    rig.out->stopSender();
    EXPECT_EQ(rig.out->droppedCount(), std::uint64_t(kPushed));
    EXPECT_EQ(rig.out->sentCount(), 0u);
}

TEST(MidiSender, QuitSendsWhatFallsDueWithinAHundredMilliseconds)
{
    SenderRig rig;
    rig.out->sendNoteOn(60, 100, kStart + 30 * kMs);
    rig.out->sendNoteOn(61, 100, kStart + 100 * kMs); // just in time
    rig.out->sendNoteOff(60, 0, kStart + 100 * kMs + 1);
    rig.out->sendNoteOff(61, 0, kStart + 1000 * kMs);
    // The sender next looks at the clock long after the drain has ended: what fell due within it
    // still goes out, in order; what fell due after it does not, although it is due by then.
    testclock::jumpAfterReads(std::this_thread::get_id(), 1, kStart + 2000 * kMs);
    rig.out->stopSender();
    const std::vector<Sent> sent = rig.recorder->sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, (std::vector<int>{0x90, 60, 100}));
    EXPECT_EQ(sent[1].bytes, (std::vector<int>{0x90, 61, 100}));
    EXPECT_EQ(rig.out->droppedCount(), 2u);
    const uint8_t note[] = {0x90, 62, 1};
    EXPECT_FALSE(rig.out->send(note, 3)); // stopped
    EXPECT_EQ(rig.recorder->count(), 2u);
}

TEST(MidiSender, PortChangesFallBetweenSends)
{
    SenderRig rig(false);
    constexpr int kCount = 2000;
    std::thread audio([&] {
        for (int i = 0; i < kCount; ++i) {
            rig.out->sendControlChange(7, i & 127, MidiOutSink::kNow);
            if (i % 200 == 199)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 200; ++i)
        rig.out->openPort(0);
    audio.join();
    ASSERT_TRUE(rig.waitForAllDone(kCount));
    EXPECT_EQ(rig.out->sentCount() + rig.out->failedCount() + rig.out->droppedCount(), std::uint64_t(kCount));
    EXPECT_EQ(rig.out->droppedCount(), 0u);
    EXPECT_EQ(rig.recorder->count(), rig.out->sentCount());
}

} // namespace
