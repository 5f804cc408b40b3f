// MappedWav: shared read-only mappings of clip files, and the guard against truncated files.
#include "fourtrack/MappedWav.h"

#include "dsp/wavFile.h"
#include "util/PlainFile.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The live mappings, by file identity. Main thread; the mutex only keeps tests honest.
std::mutex gRegistryMutex;
// Entries are found by a linear search on device and inode. release removes an entry and deletes
// it once its reference count reaches 0.
std::vector<MappedWav*> gRegistry;

// ---- The truncation guard -------------------------------------------------------------------
// A fixed table the signal handler can read without locks: each slot holds one mapping's
// range while it lives (start 0 = free).
constexpr int kGuardSlots = 4096;
struct GuardSlot {
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> length{0};
};
GuardSlot gGuard[kGuardSlots];
struct sigaction gPreviousBusAction;
std::once_flag gGuardInstalled;

// Looks for the slot whose range holds the faulting address. It then maps zero pages from that
// page, rounded down to a page boundary, to the end of the mapping, and returns so the read
// restarts on them. This relies on mmap returning page-aligned starts.
void onBusError(int sig, siginfo_t* info, void* context)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    for (GuardSlot& slot : gGuard) {
        const uintptr_t start = slot.start.load(std::memory_order_acquire);
        const size_t length = slot.length.load(std::memory_order_acquire);
        if (start == 0 || address < start || address >= start + length)
            continue;
        // Zero pages over the rest of the mapping: the read is retried and finds silence.
        const uintptr_t from = address & ~(page - 1);
        if (mmap(reinterpret_cast<void*>(from), start + length - from, PROT_READ,
                 MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED)
            return;
        // If mmap fails, the search stops and the signal goes to the previous handler.
        break;
    }
    // Not ours: whatever handled it before.
    if (gPreviousBusAction.sa_flags & SA_SIGINFO) {
        if (gPreviousBusAction.sa_sigaction) {
            gPreviousBusAction.sa_sigaction(sig, info, context);
            return;
        }
    } else if (gPreviousBusAction.sa_handler != SIG_DFL && gPreviousBusAction.sa_handler != SIG_IGN) {
        gPreviousBusAction.sa_handler(sig);
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// The handler is installed once, with the first mapping, and the previous action is saved for
// chaining. SA_NODEFER keeps SIGBUS unblocked inside the handler, so the raise at its end is
// delivered at once.
void installGuard()
{
    std::call_once(gGuardInstalled, [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &gPreviousBusAction);
    });
}

// A slot is claimed by compare-exchange from 0. Its length is stored first with release ordering,
// so a handler that sees the start also sees the length. Removal finds the slot by its start and
// frees it.
void guardRange(const void* start, size_t length, bool on)
{
    const uintptr_t s = reinterpret_cast<uintptr_t>(start);
    for (GuardSlot& slot : gGuard) {
        if (on) {
            uintptr_t expected = 0;
            if (slot.start.load() == 0) {
                slot.length.store(length, std::memory_order_release);
                if (slot.start.compare_exchange_strong(expected, s))
                    return;
            }
        } else if (slot.start.load() == s) {
            slot.start.store(0, std::memory_order_release);
            return;
        }
    }
}

}  // namespace

MappedWav* MappedWav::open(const std::string& path, OpenResult* result, std::string* error)
{
    OpenResult dummy;
    OpenResult& outcome = result ? *result : dummy;
    // Through openPlainFile: a FIFO named like a clip would block a plain open for ever.
    PlainFileStatus status = PlainFileStatus::Failed;
    const int fd = openPlainFile(path, &status, error);
    if (fd < 0) {
        // A file that is not plain counts as rejected. Every other failure to open counts as
        // missing.
        outcome = status == PlainFileStatus::NotPlain ? kRejected : kMissing;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        outcome = kRejected;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        for (MappedWav* wav : gRegistry) {
            // Device and inode identify the file itself, so two paths to one file share one
            // mapping.
            if (wav->_device == uint64_t(st.st_dev) && wav->_inode == uint64_t(st.st_ino)) {
                ++wav->_references;
                ::close(fd);
                outcome = kOpened;
                return wav;
            }
        }
    }
    // The header, through the WAV reader (it reads its own descriptor and closes it).
    int channels = 0;
    int headerFrames = 0;
    int64_t dataOffset = 0;
    int64_t dataSize = 0;
    try {
        WavReadFile reader(path);
        channels = reader.channelCount();
        if (reader.bitsPerSample() != 16 || channels < 1 || channels > 2) {
            ::close(fd);
            outcome = kRejected;
            return nullptr;
        }
        headerFrames = reader.frameCount();
        dataOffset = reader.dataOffset();
        dataSize = reader.dataSize();
    } catch (const std::exception&) {
        ::close(fd);
        outcome = kRejected;
        return nullptr;
    }
    const int64_t fileLength = st.st_size;
    // A length of zero cannot be mapped.
    if (fileLength <= 0) {
        ::close(fd);
        outcome = kRejected;
        return nullptr;
    }
    void* bytes = mmap(nullptr, size_t(fileLength), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    ::close(fd);  // the mapping keeps the file; no descriptor stays open per clip
    if (bytes == MAP_FAILED) {
        outcome = kRejected;
        return nullptr;
    }
    installGuard();
    MappedWav* wav = new MappedWav();
    wav->_channels = channels;
    wav->_bytes = static_cast<const unsigned char*>(bytes);
    wav->_fileLength = fileLength;
    // The header's values are clamped to the file. For example, a stereo header that claims 1000
    // frames over 3000 present data bytes gives 750 frames.
    wav->_dataOffset = std::min(dataOffset, fileLength);
    wav->_dataEnd = std::min(fileLength, wav->_dataOffset + dataSize);
    const int64_t held = (wav->_dataEnd - wav->_dataOffset) / (2 * channels);
    wav->_frames = int(std::min<int64_t>(headerFrames, held));
    wav->_device = uint64_t(st.st_dev);
    wav->_inode = uint64_t(st.st_ino);
    wav->_references = 1;
    // The range is guarded before the mapping goes into the registry and out to callers.
    guardRange(bytes, size_t(fileLength), true);
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    gRegistry.push_back(wav);
    outcome = kOpened;
    return wav;
}

void MappedWav::release(MappedWav* wav)
{
    if (!wav)
        return;
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        // Only the last reference removes the entry. The delete, and with it the unmap, happens
        // outside the mutex.
        if (--wav->_references > 0)
            return;
        gRegistry.erase(std::remove(gRegistry.begin(), gRegistry.end(), wav), gRegistry.end());
    }
    delete wav;
}

int MappedWav::liveCount()
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    return int(gRegistry.size());
}

MappedWav::~MappedWav()
{
    if (_bytes) {
        // The slot is freed before munmap, so the handler never maps zero pages over a range this
        // mapping no longer owns.
        guardRange(_bytes, size_t(_fileLength), false);
        munmap(const_cast<unsigned char*>(_bytes), size_t(_fileLength));
    }
}
