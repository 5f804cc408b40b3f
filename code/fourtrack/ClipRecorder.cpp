// ClipRecorder: the ring between the audio thread and the take's writer thread.
#include "fourtrack/ClipRecorder.h"

#include "dsp/wavFile.h"
#include "util/FileSystem.h"
#include "util/Thread.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <unistd.h>

ClipRecorder* mainClipRecorder = nullptr;

namespace {
constexpr uint64_t kRingMask = ClipRecorder::kRingSamples - 1;
// The writer's pass period when the ring was empty.
constexpr useconds_t kWriterSleepMicros = 1000;

int16_t toSample(float x)
{
    // NaN becomes 0; the clamp keeps -1.0 at -32767 (never -32768).
    const float c = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : (x == x ? x : 0.0f));
    return static_cast<int16_t>(c * 32767.0f);
}
}  // namespace

ClipRecorder::ClipRecorder(int64_t maxDataBytes)
    : _ring(new int16_t[kRingSamples]()),
      // Whole stereo frames only.
      _maxSamples((std::min(maxDataBytes, kMaxDataBytes) / 4) * 2)
{
}

ClipRecorder::~ClipRecorder()
{
    _accepting.store(false);
    finish(true);
}

bool ClipRecorder::prepare(const std::string& path, int sampleRate)
{
    _accepting.store(false);
    finish(true);
    _path = path;
    _tempPath = path + ".part";
    _sampleRate = sampleRate;
    // No producer and no writer now: the ring starts empty.
    _head.store(0);
    _tail.store(0);
    _samplesWritten.store(0);
    _lostSamples.store(0);
    _highWater.store(0);
    _failed.store(false);
    _full.store(false);
    try {
        _file = std::make_unique<WavOutFile>(_tempPath, sampleRate, 16, 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ClipRecorder: %s\n", e.what());
        _failed.store(true);
        return false;
    }
    _stopRequested.store(false);
    _writer = std::make_unique<Thread>(&ClipRecorder::writerMain, this);
    if (!_writer->started()) {
        _writer.reset();
        _file.reset();
        removeFileAtPath(_tempPath);
        _failed.store(true);
        return false;
    }
    return true;
}

void ClipRecorder::pushSamples(const float* samples, int frames)
{
    if (frames <= 0 || !_accepting.load(std::memory_order_acquire))
        return;
    const uint64_t head = _head.load(std::memory_order_relaxed);
    const uint64_t tail = _tail.load(std::memory_order_acquire);
    const uint64_t count = uint64_t(frames) * 2;
    const uint64_t room = kRingSamples - (head - tail);
    // Whole frames only, so left and right never trade places after a loss.
    const uint64_t n = std::min(count, room & ~uint64_t(1));
    for (uint64_t i = 0; i < n; ++i)
        _ring[(head + i) & kRingMask] = toSample(samples[i]);
    _head.store(head + n, std::memory_order_release);
    if (n < count)
        _lostSamples.fetch_add(int64_t(count - n), std::memory_order_relaxed);
    const int64_t held = int64_t(head + n - tail);
    if (held > _highWater.load(std::memory_order_relaxed))
        _highWater.store(held, std::memory_order_relaxed);
}

void* ClipRecorder::writerMain(void* recorder)
{
    static_cast<ClipRecorder*>(recorder)->writerLoop();
    return nullptr;
}

bool ClipRecorder::drain(WavOutFile& file)
{
    const uint64_t tail = _tail.load(std::memory_order_relaxed);
    const uint64_t head = _head.load(std::memory_order_acquire);
    if (head == tail)
        return true;
    if (_failed.load() || _full.load()) {
        _tail.store(head, std::memory_order_release);  // the take ended: dropped
        return false;
    }
    int64_t n = int64_t(head - tail);
    const int64_t room = _maxSamples - _samplesWritten.load(std::memory_order_relaxed);
    if (n > room)
        n = room;
    // In at most two pieces: up to the ring's end, then from its start.
    const uint64_t at = tail & kRingMask;
    const int64_t first = std::min<int64_t>(n, int64_t(kRingSamples - at));
    try {
        file.write(&_ring[at], int(first));
        _samplesWritten.fetch_add(first, std::memory_order_relaxed);
        if (n > first) {
            file.write(&_ring[0], int(n - first));
            _samplesWritten.fetch_add(n - first, std::memory_order_relaxed);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ClipRecorder: %s\n", e.what());
        _samplesWritten.store(file.bytesWritten() / 2, std::memory_order_relaxed);
        _failed.store(true);
        _tail.store(head, std::memory_order_release);
        return false;
    }
    if (int64_t(head - tail) > n) {
        _full.store(true);
        _tail.store(head, std::memory_order_release);
        return false;
    }
    _tail.store(tail + uint64_t(n), std::memory_order_release);
    return true;
}

void ClipRecorder::writerLoop()
{
    WavOutFile& file = *_file;
    for (;;) {
        // The flag first: whatever was pushed before it was set is drained below.
        const bool stop = _stopRequested.load(std::memory_order_acquire);
        const uint64_t before = _tail.load(std::memory_order_relaxed);
        drain(file);
        if (stop)
            break;
        if (_tail.load(std::memory_order_relaxed) == before)
            usleep(kWriterSleepMicros);
    }
}

bool ClipRecorder::finish(bool keep)
{
    if (!_writer)
        return false;
    _accepting.store(false);
    _stopRequested.store(true, std::memory_order_release);
    _writer->join(1);
    _writer.reset();
    // Closing writes the header's final sizes.
    _file.reset();
    _stopRequested.store(true);
    // A take that failed part way keeps what reached the file (its header is complete).
    if (keep && renamePath(_tempPath, _path) == 0)
        return true;
    if (keep)
        _failed.store(true);
    removeFileAtPath(_tempPath);
    return false;
}
