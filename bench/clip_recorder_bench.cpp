// Clip recorder benchmark: a producer feeds the recorder 96 kHz stereo in 128-frame blocks,
// paced at real time and then as fast as the writer takes them. Prints the ring's high-water mark in
// seconds, the staging area's high-water mark (how far the file fell behind), the samples lost,
// the writer's headroom (samples written per second of wall time as a multiple of real time) and
// the time from Stop to the joined writer. The machine's load average comes first: the figures
// depend on it. Paced, it also prints how late the producer itself pushed at worst: a producer
// held up that long catches up with a burst of blocks, which the ring holds at once however
// quickly it is drained. The producer asks for the priority that SDL gives its audio thread
// (nice -10) after the recorder's threads have started, so they keep their own.
//
// Usage: clip_recorder_bench [paced seconds, default 60]
#include "fourtrack/ClipRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 96000;
constexpr int kBlock = 128;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Run {
    double highWaterSeconds, stagedHighWaterSeconds, feedSeconds, stopToJoinedMs, producerLateMs;
    long long lost, written;
};

// Feeds `seconds` of audio, paced or not, then stops and joins.
Run feed(const std::string& path, double seconds, bool paced)
{
    ClipRecorder rec;
    if (!rec.prepare(path, kRate)) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        std::exit(1);
    }
    rec.start();
    // Linux: the calling thread's nice value only.
    const int before = getpriority(PRIO_PROCESS, 0);
    setpriority(PRIO_PROCESS, 0, -10);
    float block[2 * kBlock];
    for (int i = 0; i < 2 * kBlock; ++i)
        block[i] = float(i % 64) / 64.0f - 0.5f;
    const long long blocks = (long long)(seconds * kRate / kBlock);
    const auto period = std::chrono::nanoseconds(1000000000LL * kBlock / kRate);
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    Clock::duration late{0};
    for (long long b = 0; b < blocks; ++b) {
        if (paced)
            late = std::max(late, Clock::now() - next);
        // Unpaced, the producer only waits for room, so the writer's pace sets the rate.
        while (!paced && rec.queuedSamples() > ClipRecorder::kRingSamples - 2 * kBlock)
            std::this_thread::yield();
        rec.pushSamples(block, kBlock);
        if (paced) {
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
    const double feedSeconds = secondsSince(start);
    setpriority(PRIO_PROCESS, 0, before);
    rec.stopAccepting();
    const Clock::time_point stop = Clock::now();
    rec.finish(true);
    const double joined = secondsSince(stop);
    unlink(path.c_str());
    return {double(rec.highWaterSeconds()),
            double(rec.stagedHighWaterSamples()) / (2.0 * kRate),
            feedSeconds,
            joined * 1000.0,
            std::chrono::duration<double, std::milli>(late).count(),
            (long long)rec.lostSamples(),
            (long long)rec.samplesWritten()};
}

}  // namespace

int main(int argc, char** argv)
{
    const double pacedSeconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    char folder[] = "/tmp/tessaro-clip-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path = std::string(folder) + "/take.wav";
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char line[128] = "";
        if (std::fgets(line, sizeof line, load))
            std::printf("load average: %s", line);
        std::fclose(load);
    }
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (setpriority(PRIO_PROCESS, 0, -10) == 0) {
        std::printf("producer at nice -10\n");
        setpriority(PRIO_PROCESS, 0, nice);
    } else {
        std::printf("producer at nice %d (not allowed to raise it)\n", nice);
    }
    std::printf("clip recorder, %d Hz stereo, %d-frame blocks, ring %.2f s\n", kRate, kBlock,
                double(ClipRecorder::kRingSamples) / (2.0 * kRate));

    const Run paced = feed(path, pacedSeconds, true);
    std::printf("paced %.0f s: high-water %.4f s, lost %lld samples, Stop to joined %.2f ms\n"
                "  staged at most %.4f s; producer late by up to %.1f ms\n",
                pacedSeconds, paced.highWaterSeconds, paced.lost, paced.stopToJoinedMs, paced.stagedHighWaterSeconds,
                paced.producerLateMs);

    // Unpaced: the writer's rate is what reached the file per second of wall time, from the
    // first push to the joined writer.
    const double unpacedSeconds = 60.0;
    const Run fast = feed(path, unpacedSeconds, false);
    const double wall = fast.feedSeconds + fast.stopToJoinedMs / 1000.0;
    const double audioSeconds = double(fast.written) / (2.0 * kRate);
    std::printf("unpaced %.0f s of audio: fed in %.3f s, written %.1f s of audio (lost %lld samples), "
                "writer headroom %.1fx real time, Stop to joined %.2f ms\n",
                unpacedSeconds, fast.feedSeconds, audioSeconds, fast.lost, audioSeconds / wall, fast.stopToJoinedMs);
    rmdir(folder);
    return 0;
}
