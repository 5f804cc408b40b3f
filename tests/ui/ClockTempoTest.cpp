// MIDI clock to tempo: steady clocks converge, changes are approached gradually, and the
// filter throws away what cannot be an interval (repeated, backward, non-finite stamps) and
// starts a new series after a gap, a Start or a Stop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/BPMButton.h"

namespace {

constexpr double kTick120 = 1.0 / 48.0; // 24 ticks per beat at 120 BPM

struct ClockRun {
    BPMButton button{ViewRect{0, 0, 100, 40}};
    double now = 1000.0; // a large uptime: stamps are monotonic seconds

    explicit ClockRun(float start) { button.setTempo(start); }
    // n ticks spaced by interval, starting one interval after the last.
    void ticks(int n, double interval)
    {
        for (int i = 0; i < n; ++i) {
            now += interval;
            button.onClockTick(now);
        }
    }
};

TEST(ClockTempo, SteadyClockConvergesAndAChangeIsApproachedGradually)
{
    ClockRun run(100.0f);
    run.ticks(1, kTick120);
    EXPECT_FLOAT_EQ(run.button.tempo(), 100.0f); // one stamp is no interval
    run.ticks(400, kTick120);
    EXPECT_NEAR(run.button.tempo(), 120.0f, 0.05f);

    // 140 BPM: ticks 60 / (140 * 24) apart.
    const double tick140 = 60.0 / (140.0 * 24.0);
    run.ticks(1, tick140);
    EXPECT_LT(run.button.tempo(), 121.0f);
    run.ticks(20, tick140);
    EXPECT_GT(run.button.tempo(), 120.0f);
    EXPECT_LT(run.button.tempo(), 139.0f);
    run.ticks(1500, tick140);
    EXPECT_NEAR(run.button.tempo(), 140.0f, 0.1f);
}

TEST(ClockTempo, FirstTicksAfterStartUpDoNotDragTheTempoDown)
{
    ClockRun run(120.0f);
    float lowest = 240.0f;
    for (int i = 0; i < 200; ++i) {
        run.ticks(1, kTick120);
        lowest = std::min(lowest, run.button.tempo());
    }
    EXPECT_GT(lowest, 119.9f);
}

TEST(ClockTempo, UnusableStampsAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double offset; // from the newest stamp
    };
    const Case cases[] = {
        {"repeated", 0.0}, {"backward", -0.01}, {"not a number", nan}, {"infinite", inf}, {"minus infinity", -inf},
    };
    for (const Case& c : cases) {
        ClockRun run(120.0f);
        run.ticks(50, kTick120);
        const float before = run.button.tempo();
        for (int i = 0; i < 100; ++i)
            run.button.onClockTick(run.now + c.offset);
        EXPECT_FLOAT_EQ(run.button.tempo(), before) << c.what;
        run.ticks(100, kTick120); // and the series goes on as if nothing came
        EXPECT_NEAR(run.button.tempo(), 120.0f, 0.05f) << c.what;
    }
}

TEST(ClockTempo, GapStartAndStopBeginANewSeries)
{
    // A clock at 150 stops; the next clock runs at 150 again. Without a new series the old
    // stamps would pull the interval up (and the tempo towards 60) for 128 ticks.
    enum class Break { Gap, Start, Stop };
    const double tick150 = 60.0 / (150.0 * 24.0);
    for (Break b : {Break::Gap, Break::Start, Break::Stop}) {
        ClockRun run(150.0f);
        run.ticks(300, tick150);
        ASSERT_NEAR(run.button.tempo(), 150.0f, 0.05f);
        if (b == Break::Start)
            run.button.onClockStart();
        if (b == Break::Stop)
            run.button.onClockStop();
        run.now += b == Break::Gap ? 300.0 : 0.2;
        float lowest = 240.0f;
        for (int i = 0; i < 150; ++i) {
            run.ticks(1, tick150);
            lowest = std::min(lowest, run.button.tempo());
        }
        EXPECT_GT(lowest, 149.9f) << int(b);
    }
}

TEST(ClockTempo, RawTempoIsClampedToTheRange)
{
    struct Case {
        double interval;
        float expected;
    };
    // 0.4 s apart would be 6.25 BPM, 1 ms apart 2500 BPM.
    const Case cases[] = {{0.4, 60.0f}, {0.001, 240.0f}};
    for (const Case& c : cases) {
        ClockRun run(120.0f);
        run.ticks(2000, c.interval);
        EXPECT_NEAR(run.button.tempo(), c.expected, 0.05f) << c.interval;
        EXPECT_GE(run.button.tempo(), 60.0f);
        EXPECT_LE(run.button.tempo(), 240.0f);
    }
}

TEST(ClockTempo, RingKeepsTheLatest128Stamps)
{
    ClockTempo clock;
    float tempo = 0.0f;
    double t = 5.0;
    for (int i = 0; i < 300; ++i)
        clock.tick(t += 0.01, 120.0f, tempo);
    EXPECT_EQ(clock.count(), ClockTempo::kCapacity);
    clock.clear();
    EXPECT_EQ(clock.count(), 0);
    EXPECT_FALSE(clock.tick(t += 0.01, 120.0f, tempo));
}

} // namespace
