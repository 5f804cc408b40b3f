// ClipRecorder: takes the engine's recorded frames to the clip file of the take in progress.
//
// One recorder exists (mainClipRecorder, made at start-up). A take goes through:
//   prepare (main thread, at Record): the file is created under a temporary name beside its
//     final path (the atomic writer's "NAME.tmp-XXXXXX", held under its lock until the rename,
//     so that a start-up clean-up can tell a killed take's file from a live one), the ring and
//     the staging area are emptied and the take's two threads start, waiting for samples;
//   start (audio thread, when the count-in ends): the recorder accepts samples;
//   pushSamples (audio thread, once per block): clamped, x 32767, truncated to int16, into a
//     preallocated single-producer single-consumer ring; what does not fit is counted lost;
//   finish (main thread, at Stop): no more samples are accepted, the threads move and write
//     what is left, the file is closed and both threads are joined; the file is renamed to
//     its final path (or removed when the take is dropped).
//
// Two threads per take, so that a slow write never keeps the ring from draining:
//   the drain thread empties the ring on every pass (all it holds) into the staging area, a
//     second, larger single-producer single-consumer ring allocated on the main thread; it
//     never touches the file and sleeps briefly when the ring was empty;
//   the file writer thread waits for staged samples and writes them to the file, however
//     long the write takes.
// When the staging area is full the drain leaves the rest in the ring, and only when the
// ring is full too are samples lost (counted at the push).
//
// A take ends by itself (failed()) when the file cannot be created or written, and stops at
// 2^31 - 1 data bytes (full()).
//
// Threads: accepting is switched on by the audio thread and off by the main thread while it
// holds the engine lock, the lock pushSamples runs under, so no push is in flight when a
// take ends and no stale sample reaches the next one. Counters are 64-bit atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class Thread;
class WavOutFile;

class ClipRecorder {
public:
    // 2^19 int16 samples: 2.73 s of stereo at 96 kHz.
    static constexpr int kRingSamples = 1 << 19;
    // 2^21 int16 samples (4 MiB): 10.9 s of stereo at 96 kHz held while the file is slow.
    static constexpr int64_t kStagingSamples = int64_t(1) << 21;
    // The largest data chunk a take writes: whole stereo frames up to 2^31 - 1 bytes.
    static constexpr int64_t kMaxDataBytes = 0x7fffffff;

    // Puts samples into the take's file; throws std::exception when the write fails. Runs on
    // the file writer thread.
    using FileWrite = std::function<void(WavOutFile& file, const int16_t* samples, int count)>;

    // maxDataBytes: the largest data chunk of a take (whole frames are kept below it).
    // stagingSamples: the staging area's size, a power of two of at least 2 samples.
    explicit ClipRecorder(int64_t maxDataBytes = kMaxDataBytes, int64_t stagingSamples = kStagingSamples);
    // Ends and joins a take still running (its file is kept).
    ~ClipRecorder();
    ClipRecorder(const ClipRecorder&) = delete;
    ClipRecorder& operator=(const ClipRecorder&) = delete;

    // Main thread. Ends any earlier take (kept), then creates the file and starts the threads.
    // False when the file cannot be created or a thread cannot start (nothing runs then).
    bool prepare(const std::string& path, int sampleRate);
    // Audio thread (engine lock held): samples are accepted from now on.
    void start() { _accepting.store(true, std::memory_order_release); }
    // Engine lock held: no more samples are accepted. The threads keep running until finish.
    void stopAccepting() { _accepting.store(false, std::memory_order_release); }
    // Audio thread, engine lock held: interleaved stereo, `frames` frames. Never blocks or
    // allocates.
    void pushSamples(const float* samples, int frames);
    // Main thread, outside the engine lock (the caller stopped accepting under it). Joins the
    // threads once all that was accepted is written; keep renames the file into place (a take
    // that failed part way keeps what it wrote), otherwise it is removed. True when a file is
    // at path(). Nothing happens without a prepared take.
    bool finish(bool keep);

    // Main thread, between takes: replaces how samples reach the file (an empty function
    // restores the plain write). Lets a test hold or fail a write.
    void setFileWrite(FileWrite write) { _fileWrite = std::move(write); }

    bool prepared() const { return _drainThread != nullptr; }
    bool accepting() const { return _accepting.load(std::memory_order_acquire); }
    const std::string& path() const { return _path; }
    // 16-bit samples in the file (two per frame).
    int64_t samplesWritten() const { return _samplesWritten.load(std::memory_order_relaxed); }
    // Samples that found the ring full.
    int64_t lostSamples() const { return _lostSamples.load(std::memory_order_relaxed); }
    // The file could not be created or a write failed.
    bool failed() const { return _failed.load(std::memory_order_relaxed); }
    // Why the take failed, e.g. "No space left on device" ("" when it did not). Main thread,
    // after finish (the threads that set it have been joined).
    const std::string& failureReason() const { return _failureReason; }
    // The take reached the file's largest size; later samples are not written.
    bool full() const { return _full.load(std::memory_order_relaxed); }
    // Most samples the ring held at once since prepare.
    int64_t highWaterSamples() const { return _highWater.load(std::memory_order_relaxed); }
    // Most samples the staging area held at once since prepare (how far the file fell behind).
    int64_t stagedHighWaterSamples() const { return _stagedHighWater.load(std::memory_order_relaxed); }
    // Samples in the ring now.
    int64_t queuedSamples() const
    {
        return int64_t(_head.load(std::memory_order_acquire) - _tail.load(std::memory_order_acquire));
    }
    // Samples the ring can take now (audio thread: a push of at most this many loses none).
    int64_t roomSamples() const { return int64_t(kRingSamples) - queuedSamples(); }
    double highWaterSeconds() const { return double(highWaterSamples()) / (2.0 * _sampleRate); }

private:
    static void* drainMain(void* recorder);
    static void* fileWriterMain(void* recorder);
    void drainLoop();
    void fileWriterLoop();
    // Moves what the ring holds into the staging area (drops it once the take has ended).
    // True when anything left the ring.
    bool stage();
    // Tells the file writer that samples were staged or the drain ended.
    void wakeFileWriter();
    // Joins the threads of a take (the drain first: it ends the file writer).
    void joinThreads();
    // Fails the take, keeping the first failure's reason. The file writer thread while the
    // take runs, the main thread once it is joined.
    void noteFailure(const std::exception& e);

    std::unique_ptr<int16_t[]> _ring;
    std::atomic<uint64_t> _head{0};  // samples pushed (audio thread writes)
    std::atomic<uint64_t> _tail{0};  // samples taken (drain thread writes)
    std::atomic<bool> _accepting{false};
    std::atomic<bool> _stopRequested{true};
    std::atomic<bool> _failed{false};
    std::atomic<bool> _full{false};
    std::atomic<int64_t> _samplesWritten{0};
    std::atomic<int64_t> _lostSamples{0};
    std::atomic<int64_t> _highWater{0};

    // The staging area, allocated by the first prepare and kept.
    std::unique_ptr<int16_t[]> _staging;
    const int64_t _stagingSamples;
    std::atomic<uint64_t> _stagedHead{0};  // samples staged (drain thread writes)
    std::atomic<uint64_t> _stagedTail{0};  // samples written or dropped (file writer writes)
    std::atomic<int64_t> _stagedHighWater{0};
    int64_t _stagedTotal = 0;              // drain thread: samples staged in this take
    std::atomic<bool> _drainEnded{false};
    std::atomic<uint32_t> _wake{0};        // bumped by the drain, waited on by the file writer

    std::unique_ptr<Thread> _drainThread;
    std::unique_ptr<Thread> _fileWriterThread;
    std::unique_ptr<WavOutFile> _file;
    FileWrite _fileWrite;
    std::string _path;
    std::string _tempPath;
    // The temporary's descriptor, held open (and so locked) from prepare to the rename.
    int _tempLock = -1;
    // Drops the lock on the temporary (after its rename or removal).
    void releaseTempLock();
    std::string _failureReason;
    int _sampleRate = 44100;
    int64_t _maxSamples;
};

// Made by App::init; never destroyed while the app runs.
extern ClipRecorder* mainClipRecorder;
