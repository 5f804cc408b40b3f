// Tests of the injected-MIDI queue and the short MIDI message.
#include "dsp/MidiInputQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// With room for three messages, pushes 3 and 4 are refused and counted, so values 0, 1 and 2 come
// out in order.
TEST(MidiInputQueue, FirstInFirstOutAndDropsWhenFull)
{
    MidiInputQueue q(3);
    EXPECT_TRUE(q.empty());
    MidiMessage m;
    EXPECT_FALSE(q.pop(m));
    for (uint8_t i = 0; i < 5; ++i)
        q.push(MidiMessage(0x90, i, 100, 1.0));
    EXPECT_EQ(q.size(), 3u);
    EXPECT_EQ(q.droppedCount(), 2u);
    for (uint8_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(q.pop(m));
        EXPECT_EQ(m.data1, i);
        EXPECT_DOUBLE_EQ(m.timestamp, 1.0);
    }
    EXPECT_FALSE(q.pop(m));
    q.push(MidiMessage(0x80, 9, 0, 1.0)); // wraps around the ring
    ASSERT_TRUE(q.pop(m));
    EXPECT_EQ(m.data1, 9);
}

// One writer thread and this reader share the queue, and the writer retries while the queue is
// full. All 20000 messages must therefore arrive once each and in order, checked through data1
// modulo 128.
TEST(MidiInputQueue, ConcurrentWriterAndReaderLoseNothing)
{
    MidiInputQueue q(64);
    constexpr int kCount = 20000;
    std::thread writer([&] {
        for (int i = 0; i < kCount; ++i)
            while (!q.push(MidiMessage(0xB0, static_cast<uint8_t>(i & 0x7F), 0, 1.0)))
                std::this_thread::yield();
    });
    int got = 0;
    int expected = 0;
    MidiMessage m;
    while (got < kCount) {
        if (q.pop(m)) {
            ASSERT_EQ(m.data1, expected & 0x7F);
            ++expected;
            ++got;
        }
    }
    writer.join();
    EXPECT_TRUE(q.empty());
}

TEST(MidiMessage, AppendsBytesAndReturnsTheTimeStamp)
{
    std::vector<uint8_t> bytes{1};
    // appendTo adds the status and both data bytes after the existing content.
    EXPECT_DOUBLE_EQ(MidiMessage(0x90, 60, 7, 2.5).appendTo(bytes), 2.5);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0x90, 60, 7}));
}

TEST(MidiMessage, LengthForStatus)
{
    // Data bytes below 0x80 give 0. Channel messages give 3, except program change and channel
    // pressure, which give 2. System messages vary: 0xF0 gives 0, 0xF1 gives 2, 0xF2 gives 3, and
    // real-time 0xF8 and up give 1.
    const std::pair<uint8_t, int> cases[] = {{0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xC0, 2}, {0xD5, 2},
                                             {0xE0, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF8, 1}, {0xFF, 1}};
    for (const auto& [status, length] : cases)
        EXPECT_EQ(MidiMessage::lengthForStatus(status), length) << int(status);
}

} // namespace
