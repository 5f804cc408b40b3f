// MIDI output port wrapper and its sender thread.
#include "platform/MidiOutput.h"

#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/RtMidiPort.h"
#include "util/Clock.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

MidiOutput* midiOut = nullptr;

namespace {

// How long the sender sleeps at most: the audio thread cannot wake it, so it looks at its queue
// this often.
constexpr std::uint64_t kPollNs = 1000000; // 1 ms
// The sender keeps at most this many taken messages waiting for their due time; beyond it the
// producer queues fill up and count their drops.
constexpr std::size_t kMaxWaiting = 2 * MidiOutput::kQueueCapacity;

// Keeps the value modulo 128, negatives included: 200 becomes 72 and -1 becomes 127.
uint8_t dataByte(int v)
{
    return static_cast<uint8_t>(v & 0x7F);
}

} // namespace

std::unique_ptr<MidiOutput> MidiOutput::createSystem(const std::string& clientName)
{
    std::string reason;
    // On failure createRtMidiOut returns null and describes why in reason; the output is still
    // built, so callers always get an object that reports itself unavailable.
    std::unique_ptr<MidiOutBackend> backend = createRtMidiOut(clientName, reason);
    if (!backend)
        reportMidiUnavailableOnce(reason);
    return std::make_unique<MidiOutput>(std::move(backend), reason);
}

std::unique_ptr<MidiOutput> MidiOutput::createLoopback(std::shared_ptr<LoopbackMidiBus> bus)
{
    // A loopback always has a back end, so its reason is empty and its sender thread starts.
    return std::make_unique<MidiOutput>(std::make_unique<LoopbackMidiOut>(std::move(bus)), std::string());
}

// The thread that constructs the output is recorded as the main thread; enqueue picks its queue by
// comparing against it, and send decides from it whether to wait.
MidiOutput::MidiOutput(std::unique_ptr<MidiOutBackend> backend, std::string unavailableReason, Clock clock)
    : MidiPortClient(std::move(backend), std::move(unavailableReason))
    , _clock(clock ? clock : &hostNanoseconds)
    , _mainThread(std::this_thread::get_id())
{
    _sendError.reserve(256);
    // Without a back end _accepting stays false, so enqueue refuses every message and no sender
    // thread exists to join later.
    if (_backend) {
        _accepting.store(true, std::memory_order_release);
        _sender = std::thread([this] { senderLoop(); });
    }
}

MidiOutput::~MidiOutput()
{
    // Only drains what falls due within kQuitDrainNs; the notes still sounding get no note offs
    // here.
    stopSender();
}

void MidiOutput::stopSender()
{
    {
        std::lock_guard<std::mutex> lock(_wakeMutex);
        // Cleared under the mutex before the sender reads _stopRequested, so no push lands after
        // the sender has decided to quit.
        _accepting.store(false, std::memory_order_release);
        // Only the first call sets the deadline; a repeated call keeps it, which makes stopping
        // idempotent.
        if (!_stopRequested) {
            _stopRequested = true;
            _stopDeadline = _clock() + kQuitDrainNs;
        }
    }
    _wake.notify_all();
    // Joining from the sender thread itself would make std::thread::join throw, so that case is
    // skipped.
    if (_sender.joinable() && std::this_thread::get_id() != _sender.get_id())
        _sender.join();
    // Releases a send() or flush() still waiting; the sender has ended, so their predicates now
    // hold.
    _progress.notify_all();
}

void MidiOutput::wake()
{
    {
        std::lock_guard<std::mutex> lock(_wakeMutex);
        // Set under the mutex so the sender's wait predicate sees it even when the notify arrives
        // before the sender starts waiting.
        _wakeRequested = true;
    }
    _wake.notify_one();
}

bool MidiOutput::enqueue(const uint8_t* bytes, std::size_t size, std::uint64_t due)
{
    if (!_accepting.load(std::memory_order_acquire) || size == 0 || size > 3)
        return false;
    Queued m;
    m.queuedAt = _clock();
    // A due time already past is raised to the queue time: due 5 queued at 9 gives due 9, so late
    // messages go out in queue order.
    m.due = std::max(due, m.queuedAt);
    std::copy(bytes, bytes + size, m.bytes);
    m.size = static_cast<uint8_t>(size);
    m.fromMain = std::this_thread::get_id() == _mainThread;
    // Each ring has a single producer: the main thread uses one, any other thread the other.
    SpscRing<Queued, kQueueCapacity>& queue = m.fromMain ? _mainQueue : _audioQueue;
    if (!queue.push(m)) {
        _dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    _queuedTotal.fetch_add(1, std::memory_order_relaxed);
    // Only the main thread wakes the sender; the audio thread must not lock, so its messages wait
    // for the sender's next poll, at most kPollNs later.
    if (m.fromMain) {
        ++_mainQueued;
        {
            std::lock_guard<std::mutex> lock(_wakeMutex);
            _wakeRequested = true;
        }
        _wake.notify_one();
    }
    // Runs on the pushing thread after each accepted message, whatever its due time.
    if (void (*hook)() = _activity.load(std::memory_order_relaxed))
        hook();
    return true;
}

bool MidiOutput::send(const uint8_t* bytes, std::size_t size)
{
    // Off the main thread nothing may wait, so this falls back to queueing without a result.
    if (std::this_thread::get_id() != _mainThread)
        return trySend(bytes, size);
    if (!enqueue(bytes, size, kNow))
        return false;
    // The ticket is the count of main-queue messages so far; the wait ends once the sender has
    // finished that many.
    const std::uint64_t ticket = _mainQueued;
    std::unique_lock<std::mutex> lock(_wakeMutex);
    const bool done = _progress.wait_for(lock, std::chrono::seconds(1), [&] {
        return _mainDone.load(std::memory_order_acquire) >= ticket || !_sender.joinable();
    });
    // False on the one-second timeout, and also when the last finished main-queue message was
    // refused by the library.
    return done && _mainDone.load(std::memory_order_acquire) >= ticket && _lastMainOk.load(std::memory_order_acquire);
}

bool MidiOutput::trySend(const uint8_t* bytes, std::size_t size)
{
    return enqueue(bytes, size, kNow);
}

void MidiOutput::flush()
{
    if (!_sender.joinable())
        return;
    // Only what was queued before this point is waited for; later pushes can finish without being
    // counted.
    const std::uint64_t target = _queuedTotal.load(std::memory_order_acquire);
    std::unique_lock<std::mutex> lock(_wakeMutex);
    _wakeRequested = true;
    _wake.notify_one();
    _progress.wait_for(lock, std::chrono::seconds(2), [&] {
        // Also returns once stopping, since messages dropped at the deadline never raise
        // _doneTotal to the target.
        return _doneTotal.load(std::memory_order_acquire) >= target || _stopRequested;
    });
}

// Heap order: the earliest due time on top; equal due times in the order they were queued.
bool MidiOutput::laterThan(const Pending& a, const Pending& b)
{
    // True when a must go after b; with std::push_heap and pop_heap this keeps the earliest
    // message at the front. Due 10 and due 20 put 10 on top.
    if (a.message.due != b.message.due)
        return a.message.due > b.message.due;
    if (a.message.queuedAt != b.message.queuedAt)
        return a.message.queuedAt > b.message.queuedAt;
    // Breaks ties between messages from the two queues stamped with the same queue time.
    return a.order > b.order;
}

void MidiOutput::takeQueued(std::vector<Pending>& heap, std::uint64_t& order)
{
    Queued m;
    // The main queue is drained first in each pass, so on a full tie its messages get the lower
    // order.
    for (SpscRing<Queued, kQueueCapacity>* queue : {&_mainQueue, &_audioQueue}) {
        // At kMaxWaiting the rest stays in the rings, which then fill and drop new pushes.
        while (heap.size() < kMaxWaiting && queue->pop(m)) {
            heap.push_back({m, order++});
            std::push_heap(heap.begin(), heap.end(), laterThan);
        }
    }
}

void MidiOutput::sendOne(const Queued& message)
{
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        // Sending and counting happen under one lock, so a port close never falls between a note
        // going out and being counted.
        ok = _backend && _backend->send(message.bytes, message.size, _sendError);
        followNotes(message.bytes, message.size, ok);
    }
    (ok ? _sent : _failed).fetch_add(1, std::memory_order_relaxed);
    // Only main-queue messages feed the ticket and result that send() waits on.
    if (message.fromMain) {
        _lastMainOk.store(ok, std::memory_order_release);
        _mainDone.fetch_add(1, std::memory_order_acq_rel);
    }
    _doneTotal.fetch_add(1, std::memory_order_acq_rel);
}

void MidiOutput::followNotes(const uint8_t* bytes, std::size_t size, bool ok)
{
    // Only three-byte messages can start or end notes or pedals; channel pressure is ignored.
    if (size < 3)
        return;
    const int kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    const bool noteOn = kind == 0x90 && bytes[2] != 0;
    const bool noteOff = kind == 0x80 || (kind == 0x90 && bytes[2] == 0);
    uint8_t& count = _sounding[channel][bytes[1] & 0x7F];
    if (noteOn) {
        // One the library refused may still have reached a port: it is owed its note off too.
        if (count < 255) {
            ++count;
            ++_soundingTotal;
        }
    } else if (noteOff && ok && count > 0) {
        // A refused note off leaves the count, so the note still gets its note off later.
        --count;
        --_soundingTotal;
    } else if (kind == 0xB0 && ok && (bytes[1] == 120 || bytes[1] >= 123)) {
        // All Sound Off, All Notes Off and the mode messages end every note of the channel.
        for (uint8_t& c : _sounding[channel]) {
            _soundingTotal -= c;
            c = 0;
        }
    } else if (kind == 0xB0 && ok && bytes[1] == 121) {
        _pedalsDown[channel] = 0; // Reset All Controllers lifts them
    } else if (kind == 0xB0) {
        // A pedal held down (hold, sostenuto, hold 2) keeps the notes sounding after their note
        // offs: it is owed its release like a note.
        const int bit = bytes[1] == 64 ? 1 : bytes[1] == 66 ? 2 : bytes[1] == 69 ? 4 : 0;
        // A press counts even when refused; a release clears the bit only when it went out. CC 64
        // at 127 sets bit 1; CC 64 at 0, sent, clears it.
        if (bit != 0 && bytes[2] >= 64)
            _pedalsDown[channel] = uint8_t(_pedalsDown[channel] | bit);
        else if (bit != 0 && ok)
            _pedalsDown[channel] = uint8_t(_pedalsDown[channel] & ~bit);
    }
}

void MidiOutput::endSoundingNotesLocked()
{
    const bool pedals = std::any_of(std::begin(_pedalsDown), std::end(_pedalsDown), [](uint8_t p) { return p != 0; });
    if (!_backend || (_soundingTotal == 0 && !pedals))
        return;
    // A local error string keeps this thread off _sendError, which the sender uses.
    std::string error;
    auto send = [&](int status, int data1) {
        const uint8_t bytes[3] = {static_cast<uint8_t>(status), static_cast<uint8_t>(data1), 0};
        const bool ok = _backend->send(bytes, 3, error);
        (ok ? _sent : _failed).fetch_add(1, std::memory_order_relaxed);
    };
    for (int channel = 0; channel < 16; ++channel) {
        // A note counted three times gets three note offs, counting down to 0.
        for (int note = 0; note < 128; ++note)
            for (uint8_t& count = _sounding[channel][note]; count > 0; --count)
                send(0x80 | channel, note);
        const uint8_t down = _pedalsDown[channel];
        for (const auto& [bit, controller] : {std::pair{1, 64}, std::pair{2, 66}, std::pair{4, 69}})
            if (down & bit)
                send(0xB0 | channel, controller);
        _pedalsDown[channel] = 0;
    }
    _soundingTotal = 0;
    // The light is lit once for the whole batch rather than per message.
    if (void (*hook)() = _activity.load(std::memory_order_relaxed))
        hook();
    // A MIDI system that carries messages on a thread of its own (JACK's process cycle) gets
    // them out before the port they go through is gone.
    if (_watcher)
        _watcher->waitForDelivery(kNoteOffDeliveryNs);
}

void MidiOutput::portClosing()
{
    endSoundingNotesLocked();
}

void MidiOutput::endSoundingNotes()
{
    // Taking the port lock also waits out any sendOne in progress on the sender.
    std::lock_guard<std::mutex> lock(_portMutex);
    endSoundingNotesLocked();
}

int MidiOutput::soundingNoteCount()
{
    std::lock_guard<std::mutex> lock(_portMutex);
    return _soundingTotal;
}

void MidiOutput::senderLoop()
{
    std::vector<Pending> heap;
    heap.reserve(kMaxWaiting);
    std::uint64_t order = 0;
    for (;;) {
        // Queued messages are taken before the clock is read, so anything just pushed and already
        // due goes out in this pass.
        takeQueued(heap, order);
        bool stopping = false;
        std::uint64_t deadline = 0;
        {
            std::lock_guard<std::mutex> lock(_wakeMutex);
            stopping = _stopRequested;
            deadline = _stopDeadline;
        }
        bool progressed = false;
        std::uint64_t now = _clock();
        // On quit, what falls due after the deadline never goes out, however late the sender
        // looks at the clock.
        auto sendsUpTo = [&] { return stopping ? std::min(now, deadline) : now; };
        while (!heap.empty() && heap.front().message.due <= sendsUpTo()) {
            std::pop_heap(heap.begin(), heap.end(), laterThan);
            sendOne(heap.back().message);
            heap.pop_back();
            progressed = true;
            // The clock is read again after each send, since a send can block.
            now = _clock();
        }
        if (progressed) {
            // A waiter checks the counts under this mutex: passing through it orders this
            // notification after any check that came before, so no wake-up is lost.
            { std::lock_guard<std::mutex> lock(_wakeMutex); }
            _progress.notify_all();
        }
        // Counted on every round, idle ones included.
        _passes.fetch_add(1, std::memory_order_acq_rel);
        if (stopping) {
            const bool queuesEmpty = _mainQueue.empty() && _audioQueue.empty();
            const bool nothingDueInTime = heap.empty() || heap.front().message.due > deadline;
            // With a deadline 100 ms away and only a message due at 150 ms left, the loop ends at
            // once and that message is dropped.
            if ((queuesEmpty && nothingDueInTime) || now >= deadline)
                break;
        }
        std::uint64_t sleepNs = kPollNs;
        // Sleeps until the next due time when it comes before the poll: next due in 0.3 ms means a
        // 0.3 ms sleep.
        if (!heap.empty() && heap.front().message.due > now)
            sleepNs = std::min(sleepNs, heap.front().message.due - now);
        std::unique_lock<std::mutex> lock(_wakeMutex);
        // A stop requested after the snapshot ends the wait at once; while stopping, only a wake
        // request or the timeout does.
        _wake.wait_for(lock, std::chrono::nanoseconds(sleepNs), [&] { return _wakeRequested || _stopRequested != stopping; });
        _wakeRequested = false;
    }
    // What did not fall due in time is dropped; waiters are released.
    Queued m;
    // Messages still waiting and those left in both rings are all counted as dropped.
    std::uint64_t left = heap.size();
    while (_mainQueue.pop(m) || _audioQueue.pop(m))
        ++left;
    _dropped.fetch_add(left, std::memory_order_relaxed);
    { std::lock_guard<std::mutex> lock(_wakeMutex); }
    _progress.notify_all();
}

void MidiOutput::sendNoteOn(int note, int velocity, std::uint64_t dueNs)
{
    int v = 100;
    if (_sendVelocity.load(std::memory_order_relaxed))
        v = (velocity & 0x7F) == 0 ? 1 : velocity;
    const uint8_t bytes[] = {static_cast<uint8_t>(0x90 + channel()), dataByte(note), dataByte(v)};
    enqueue(bytes, 3, dueNs);
}

void MidiOutput::sendNoteOff(int note, int velocity, std::uint64_t dueNs)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(0x80 + channel()), dataByte(note), dataByte(velocity)};
    enqueue(bytes, 3, dueNs);
}

void MidiOutput::sendControlChange(int controller, int value, std::uint64_t dueNs)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(0xB0 + channel()), dataByte(controller), dataByte(value)};
    enqueue(bytes, 3, dueNs);
}

void MidiOutput::sendChannelMessage(int status, int data1, int data2, std::uint64_t dueNs)
{
    // The high nibble gets its top bit forced and the low nibble becomes the output channel:
    // status 0x35 becomes 0xB0 plus the channel.
    const uint8_t bytes[] = {static_cast<uint8_t>(((status & 0xF0) | 0x80) + channel()), dataByte(data1),
                             dataByte(data2)};
    enqueue(bytes, 3, dueNs);
}

void MidiOutput::sendChannelPressure(int value, std::uint64_t dueNs)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(0xD0 + channel()), dataByte(value)};
    // Channel pressure has a single data byte, hence two bytes.
    enqueue(bytes, 2, dueNs);
}
