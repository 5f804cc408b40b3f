// ClipRecorder: the ring between the audio thread and the take's drain and file writer threads.
#include "fourtrack/ClipRecorder.h"

#include "dsp/wavFile.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/StopPoint.h"
#include "util/Thread.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

ClipRecorder* mainClipRecorder = nullptr;

namespace {
constexpr uint64_t kRingMask = ClipRecorder::kRingSamples - 1;
// The drain's pause after a pass that found the ring empty: a 128-frame block at 96 kHz
// lasts 1.33 ms, so the ring rarely holds more than one block.
constexpr useconds_t kDrainSleepMicros = 250;
// The most samples one write hands to the file (256 KiB), so the written count moves on.
constexpr int64_t kMaxWriteSamples = 1 << 17;

int16_t toSample(float x)
{
    // NaN becomes 0; the clamp keeps -1.0 at -32767 (never -32768).
    const float c = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : (x == x ? x : 0.0f));
    return static_cast<int16_t>(c * 32767.0f);
}
}  // namespace

ClipRecorder::ClipRecorder(int64_t maxDataBytes, int64_t stagingSamples)
    : _ring(new int16_t[kRingSamples]()),
      _stagingSamples(stagingSamples),
      // Whole stereo frames only.
      _maxSamples((std::min(maxDataBytes, kMaxDataBytes) / 4) * 2)
{
    // Whole frames and a mask for the index.
    assert(stagingSamples >= 2 && (stagingSamples & (stagingSamples - 1)) == 0);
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
    _tempPath = atomicTemporaryTemplate(path);
    _sampleRate = sampleRate;
    // No producer and no threads now: the ring and the staging area start empty.
    _head.store(0);
    _tail.store(0);
    _stagedHead.store(0);
    _stagedTail.store(0);
    _stagedTotal = 0;
    _samplesWritten.store(0);
    _lostSamples.store(0);
    _highWater.store(0);
    _stagedHighWater.store(0);
    _failed.store(false);
    _failureReason.clear();
    _full.store(false);
    _drainEnded.store(false);
    // Zero-filled, so its pages exist before the drain first writes to them.
    if (!_staging)
        _staging.reset(new int16_t[size_t(_stagingSamples)]());
    _tempLock = createLockedTemporary(_tempPath);
    if (_tempLock < 0) {
        const int code = errno;
        std::fprintf(stderr, "ClipRecorder: cannot create a file beside %s: %s\n", path.c_str(), std::strerror(code));
        _failureReason = std::strerror(code);
        _failed.store(true);
        return false;
    }
    try {
        _file = std::make_unique<WavOutFile>(_tempPath, sampleRate, 16, 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ClipRecorder: %s\n", e.what());
        noteFailure(e);
        removeFileAtPath(_tempPath);
        releaseTempLock();
        return false;
    }
    _stopRequested.store(false);
    _fileWriterThread = std::make_unique<Thread>(&ClipRecorder::fileWriterMain, this);
    if (_fileWriterThread->started())
        _drainThread = std::make_unique<Thread>(&ClipRecorder::drainMain, this);
    if (!_drainThread || !_drainThread->started()) {
        _stopRequested.store(true);
        joinThreads();
        _file.reset();
        removeFileAtPath(_tempPath);
        releaseTempLock();
        _failureReason = "the recording threads could not start";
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

void* ClipRecorder::drainMain(void* recorder)
{
    static_cast<ClipRecorder*>(recorder)->drainLoop();
    return nullptr;
}

void* ClipRecorder::fileWriterMain(void* recorder)
{
    static_cast<ClipRecorder*>(recorder)->fileWriterLoop();
    return nullptr;
}

void ClipRecorder::wakeFileWriter()
{
    _wake.fetch_add(1, std::memory_order_release);
    _wake.notify_one();
}

bool ClipRecorder::stage()
{
    const uint64_t tail = _tail.load(std::memory_order_relaxed);
    const uint64_t head = _head.load(std::memory_order_acquire);
    if (head == tail)
        return false;
    if (_failed.load() || _full.load()) {
        _tail.store(head, std::memory_order_release);  // the take ended: dropped
        return true;
    }
    const uint64_t stagedHead = _stagedHead.load(std::memory_order_relaxed);
    const int64_t held = int64_t(stagedHead - _stagedTail.load(std::memory_order_acquire));
    const int64_t available = int64_t(head - tail);
    const int64_t fits = _maxSamples - _stagedTotal;
    const int64_t n = std::min({available, fits, _stagingSamples - held});
    // Both rings wrap: copy in pieces that are contiguous in each.
    const uint64_t stagingMask = uint64_t(_stagingSamples) - 1;
    for (int64_t done = 0; done < n;) {
        const uint64_t from = (tail + uint64_t(done)) & kRingMask;
        const uint64_t to = (stagedHead + uint64_t(done)) & stagingMask;
        const int64_t piece =
            std::min({n - done, int64_t(kRingSamples - from), int64_t(uint64_t(_stagingSamples) - to)});
        std::memcpy(&_staging[to], &_ring[from], size_t(piece) * sizeof(int16_t));
        done += piece;
    }
    _stagedTotal += n;
    if (n > 0) {
        _stagedHead.store(stagedHead + uint64_t(n), std::memory_order_release);
        if (held + n > _stagedHighWater.load(std::memory_order_relaxed))
            _stagedHighWater.store(held + n, std::memory_order_relaxed);
        wakeFileWriter();
    }
    if (n == fits && available > n) {
        // The file has reached its largest size: the rest is dropped.
        _full.store(true);
        _tail.store(head, std::memory_order_release);
        return true;
    }
    // With the staging area full, the rest waits in the ring.
    _tail.store(tail + uint64_t(n), std::memory_order_release);
    return n > 0;
}

void ClipRecorder::drainLoop()
{
    // The drain keeps pace with the audio thread: on a busy machine it asks to run ahead of
    // ordinary work at the priority SDL gives its audio thread (nice -10). Without the right
    // to, it stays as it is. Never more: it must not starve the file writer or the interface.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -10);
    for (;;) {
        // The flag first: whatever was pushed before it was set is moved below.
        const bool stop = _stopRequested.load(std::memory_order_acquire);
        const bool moved = stage();
        if (stop && queuedSamples() == 0)
            break;
        if (!moved)
            usleep(kDrainSleepMicros);
    }
    _drainEnded.store(true, std::memory_order_release);
    wakeFileWriter();
}

void ClipRecorder::fileWriterLoop()
{
    WavOutFile& file = *_file;
    uint64_t tail = _stagedTail.load(std::memory_order_relaxed);
    const uint64_t stagingMask = uint64_t(_stagingSamples) - 1;
    for (;;) {
        // The wake count first: a change after it makes the wait below return at once.
        const uint32_t seen = _wake.load(std::memory_order_acquire);
        const bool ended = _drainEnded.load(std::memory_order_acquire);
        const uint64_t head = _stagedHead.load(std::memory_order_acquire);
        if (head == tail) {
            if (ended)
                return;
            _wake.wait(seen, std::memory_order_acquire);
            continue;
        }
        const uint64_t at = tail & stagingMask;
        const int64_t n = std::min({int64_t(head - tail), int64_t(uint64_t(_stagingSamples) - at), kMaxWriteSamples});
        try {
            if (_fileWrite)
                _fileWrite(file, &_staging[at], int(n));
            else
                file.write(&_staging[at], int(n));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ClipRecorder: %s\n", e.what());
            _samplesWritten.store(file.bytesWritten() / 2, std::memory_order_relaxed);
            // The drain drops everything from now on; what is staged is dropped here.
            noteFailure(e);
            _stagedTail.store(head, std::memory_order_release);
            return;
        }
        tail += uint64_t(n);
        _samplesWritten.fetch_add(n, std::memory_order_relaxed);
        _stagedTail.store(tail, std::memory_order_release);
    }
}

void ClipRecorder::noteFailure(const std::exception& e)
{
    // The first failure's reason: the system's when the file was refused (a full disk says
    // "No space left on device"), else what the write reported.
    if (!_failed.load())
        _failureReason = wavWriteReason(e);
    _failed.store(true);
}

void ClipRecorder::joinThreads()
{
    if (_drainThread) {
        _drainThread->join(1);
        _drainThread.reset();
    } else {
        // No drain ever ran: the file writer is told directly.
        _drainEnded.store(true, std::memory_order_release);
        wakeFileWriter();
    }
    if (_fileWriterThread) {
        _fileWriterThread->join(1);
        _fileWriterThread.reset();
    }
}

bool ClipRecorder::finish(bool keep)
{
    if (!_drainThread)
        return false;
    _accepting.store(false);
    _stopRequested.store(true, std::memory_order_release);
    joinThreads();
    // Closing writes the header's sizes: the samples the file really holds. A last write the
    // disk refused fails the take here.
    try {
        _file->close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ClipRecorder: %s\n", e.what());
        noteFailure(e);
    }
    _samplesWritten.store(_file->bytesWritten() / 2, std::memory_order_relaxed);
    _file.reset();
    // A take that failed part way keeps what reached the file (its header is complete). The
    // rename comes while the temporary is still locked: until then it is visibly in use.
    if (keep)
        stopPointForTests("clip-file-rename");
    if (keep && renamePath(_tempPath, _path) == 0) {
        releaseTempLock();
        stopPointForTests("clip-file-named");
        return true;
    }
    if (keep) {
        if (!_failed.load())
            _failureReason = std::string("the file could not be named: ") + std::strerror(errno);
        _failed.store(true);
    }
    removeFileAtPath(_tempPath);
    releaseTempLock();
    return false;
}

void ClipRecorder::releaseTempLock()
{
    if (_tempLock >= 0)
        ::close(_tempLock);
    _tempLock = -1;
}
