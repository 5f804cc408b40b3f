// ClipRecorder: takes the engine's recorded frames to the clip file of the take in progress.
//
// One recorder exists (mainClipRecorder, made at start-up). A take goes through:
//   prepare (main thread, at Record): the file is created under a temporary name beside its
//     final path, the ring is emptied and the writer thread starts, waiting for samples;
//   start (audio thread, when the count-in ends): the recorder accepts samples;
//   pushSamples (audio thread, once per block): clamped, x 32767, truncated to int16, into a
//     preallocated single-producer single-consumer ring; what does not fit is counted lost;
//   finish (main thread, at Stop): no more samples are accepted, the writer writes what is
//     left, closes the file and is joined; the file is renamed to its final path (or removed
//     when the take is dropped).
//
// The writer takes everything the ring holds on each pass. A take ends by itself (failed())
// when the file cannot be created or written, and stops at 2^31 - 1 data bytes (full()).
//
// Threads: accepting is switched on by the audio thread and off by the main thread while it
// holds the engine lock, the lock pushSamples runs under, so no push is in flight when a
// take ends and no stale sample reaches the next one. Counters are 64-bit atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class Thread;
class WavOutFile;

class ClipRecorder {
public:
    // 2^19 int16 samples: 2.73 s of stereo at 96 kHz.
    static constexpr int kRingSamples = 1 << 19;
    // The largest data chunk a take writes: whole stereo frames up to 2^31 - 1 bytes.
    static constexpr int64_t kMaxDataBytes = 0x7fffffff;

    // maxDataBytes: the largest data chunk of a take (whole frames are kept below it).
    explicit ClipRecorder(int64_t maxDataBytes = kMaxDataBytes);
    // Ends and joins a take still running (its file is kept).
    ~ClipRecorder();
    ClipRecorder(const ClipRecorder&) = delete;
    ClipRecorder& operator=(const ClipRecorder&) = delete;

    // Main thread. Ends any earlier take (kept), then creates the file and starts the writer.
    // False when the file cannot be created (no writer then).
    bool prepare(const std::string& path, int sampleRate);
    // Audio thread (engine lock held): samples are accepted from now on.
    void start() { _accepting.store(true, std::memory_order_release); }
    // Engine lock held: no more samples are accepted. The writer keeps running until finish.
    void stopAccepting() { _accepting.store(false, std::memory_order_release); }
    // Audio thread, engine lock held: interleaved stereo, `frames` frames.
    void pushSamples(const float* samples, int frames);
    // Main thread, outside the engine lock (the caller stopped accepting under it). Joins the
    // writer; keep renames the file into place (a take that failed part way keeps what it
    // wrote), otherwise it is removed. True when a file is at path(). Nothing happens
    // without a prepared take.
    bool finish(bool keep);

    bool prepared() const { return _writer != nullptr; }
    bool accepting() const { return _accepting.load(std::memory_order_acquire); }
    const std::string& path() const { return _path; }
    // 16-bit samples in the file (two per frame).
    int64_t samplesWritten() const { return _samplesWritten.load(std::memory_order_relaxed); }
    // Samples that found the ring full.
    int64_t lostSamples() const { return _lostSamples.load(std::memory_order_relaxed); }
    // The file could not be created or a write failed.
    bool failed() const { return _failed.load(std::memory_order_relaxed); }
    // The file reached its largest size; later samples are not written.
    bool full() const { return _full.load(std::memory_order_relaxed); }
    // Most samples the ring held at once since prepare.
    int64_t highWaterSamples() const { return _highWater.load(std::memory_order_relaxed); }
    // Samples in the ring now.
    int64_t queuedSamples() const
    {
        return int64_t(_head.load(std::memory_order_acquire) - _tail.load(std::memory_order_acquire));
    }
    double highWaterSeconds() const { return double(highWaterSamples()) / (2.0 * _sampleRate); }

    // Writer thread body (the argument is the recorder).
    static void* writerMain(void* recorder);

private:
    void writerLoop();
    // Moves what the ring holds into the file; false once writing must end.
    bool drain(WavOutFile& file);

    std::unique_ptr<int16_t[]> _ring;
    std::atomic<uint64_t> _head{0};  // samples pushed (audio thread writes)
    std::atomic<uint64_t> _tail{0};  // samples taken (writer writes)
    std::atomic<bool> _accepting{false};
    std::atomic<bool> _stopRequested{true};
    std::atomic<bool> _failed{false};
    std::atomic<bool> _full{false};
    std::atomic<int64_t> _samplesWritten{0};
    std::atomic<int64_t> _lostSamples{0};
    std::atomic<int64_t> _highWater{0};
    std::unique_ptr<Thread> _writer;
    std::unique_ptr<WavOutFile> _file;
    std::string _path;
    std::string _tempPath;
    int _sampleRate = 44100;
    int64_t _maxSamples;
};

// Made by App::init; never destroyed while the app runs.
extern ClipRecorder* mainClipRecorder;
