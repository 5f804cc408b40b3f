// MIDI input port wrapper.
#include "platform/MidiInput.h"

#include "platform/LoopbackMidiPort.h"
#include "platform/RtMidiPort.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

MidiInput* midiIn = nullptr;

void reportMidiUnavailableOnce(const std::string& reason)
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    std::printf("MIDI unavailable, running without MIDI ports: %s\n", reason.c_str());
    std::fflush(stdout);
}

std::unique_ptr<MidiInput> MidiInput::createSystem(const std::string& clientName)
{
    std::string reason;
    std::unique_ptr<MidiInBackend> backend = createRtMidiIn(clientName, reason);
    if (!backend)
        reportMidiUnavailableOnce(reason);
    return std::make_unique<MidiInput>(std::move(backend), reason);
}

std::unique_ptr<MidiInput> MidiInput::createLoopback(std::shared_ptr<LoopbackMidiBus> bus,
                                                     std::function<double()> clock)
{
    return std::make_unique<MidiInput>(std::make_unique<LoopbackMidiIn>(std::move(bus), clock), std::string(),
                                       clock);
}

MidiInput::MidiInput(std::unique_ptr<MidiInBackend> backend, std::string unavailableReason,
                     std::function<double()> clock)
    : MidiPortClient(std::move(backend), std::move(unavailableReason)), _clock(std::move(clock))
{
    _scratch.reserve(1024); // a short message never grows it; long ones are filtered by the back end
    _heldOver.resize(kHeldOverLimit);
}

double MidiInput::hostSeconds()
{
    // Host time (the monotonic clock since boot), not time since the program started: the tempo
    // button's clock tracking keeps ticks within 1 % of their mean, which only works when the
    // stamps are large compared with the span of the ticks it keeps.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void MidiInput::trackHeld(const MidiMessage& m)
{
    const int kind = m.status & 0xF0;
    const int channel = m.status & 0x0F;
    const int note = m.data1 & 0x7F;
    std::uint64_t& word = _held[channel][note >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (note & 63);
    if (kind == 0x90 && m.data2 > 0) {
        word |= bit;
        _slideNote = -1;
    } else if (kind == 0x80 || kind == 0x90) {
        word &= ~bit;
        _slideNote = -1;
    } else if (kind == 0xB0 && m.data1 == 84) {
        _slideNote = m.data2;
        _slideChannel = channel;
    }
}

int MidiInput::releaseHeld(MidiMessage* out, int maxCount)
{
    const double t = _anchored ? _absoluteSeconds : nowSeconds();
    int count = 0;
    // An announced slide makes the engine skip the next note off of that note: this one,
    // which the engine drops, clears it first.
    if (_slideNote >= 0 && count < maxCount) {
        out[count++] = MidiMessage(uint8_t(0x80 | _slideChannel), uint8_t(_slideNote & 0x7F), 0, t);
        _slideNote = -1;
    }
    for (int channel = 0; channel < 16; ++channel) {
        for (int half = 0; half < 2; ++half) {
            std::uint64_t& word = _held[channel][half];
            while (word != 0 && count < maxCount) {
                const int low = __builtin_ctzll(word);
                word &= word - 1;
                out[count++] = MidiMessage(uint8_t(0x80 | channel), uint8_t(half * 64 + low), 0, t);
            }
            if (word != 0)
                return count; // the rest at the next read
        }
    }
    _releaseHeld = false;
    return count;
}

bool MidiInput::readOne(MidiMessage& m)
{
    if (!_backend)
        return false;
    double delta = 0.0;
    while (_backend->readMessage(_scratch, delta)) {
        if (!_anchored) {
            // At the message's own arrival where the back end knows it, else at this read.
            if (!_backend->lastMessageTime(_absoluteSeconds))
                _absoluteSeconds = nowSeconds();
            _anchored = true;
        } else if (delta > 0.0) {
            _absoluteSeconds += delta;
        }
        if (_scratch.empty() || _scratch.size() > 3)
            continue; // only short messages reach the engine
        m.status = _scratch[0];
        m.data1 = _scratch.size() > 1 ? _scratch[1] : 0;
        m.data2 = _scratch.size() > 2 ? _scratch[2] : 0;
        m.timestamp = _absoluteSeconds;
        trackHeld(m);
        return true;
    }
    return false;
}

void MidiInput::portClosed()
{
    // Main thread. Unread messages of an earlier close first move to the front.
    if (_heldOverPosition > 0) {
        std::copy(_heldOver.begin() + _heldOverPosition, _heldOver.begin() + _heldOverCount, _heldOver.begin());
        _heldOverCount -= _heldOverPosition;
        _heldOverPosition = 0;
    }
    MidiMessage m;
    while (readOne(m)) {
        if (_heldOverCount < kHeldOverLimit)
            _heldOver[std::size_t(_heldOverCount++)] = m;
    }
}

int MidiInput::readMessages(MidiMessage* out, int maxCount)
{
    std::unique_lock<std::mutex> lock(_portMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return 0; // busy being reopened: the messages wait for the next block
    int count = 0;
    // What closed ports sent, then the note offs for what they left down, then the open port's.
    while (count < maxCount && _heldOverPosition < _heldOverCount)
        out[count++] = _heldOver[std::size_t(_heldOverPosition++)];
    if (_heldOverPosition < _heldOverCount)
        return count;
    _heldOverPosition = _heldOverCount = 0;
    if (_releaseHeld)
        count += releaseHeld(out + count, maxCount - count);
    if (_releaseHeld)
        return count; // the rest of the note offs at the next read, before anything new
    while (count < maxCount && readOne(out[count]))
        ++count;
    return count;
}
