// MIDI output port wrapper.
#include "platform/MidiOutput.h"

#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/RtMidiPort.h"

std::unique_ptr<MidiOutput> MidiOutput::createSystem(const std::string& clientName)
{
    std::string reason;
    std::unique_ptr<MidiOutBackend> backend = createRtMidiOut(clientName, reason);
    if (!backend)
        reportMidiUnavailableOnce(reason);
    return std::make_unique<MidiOutput>(std::move(backend), reason);
}

std::unique_ptr<MidiOutput> MidiOutput::createLoopback(std::shared_ptr<LoopbackMidiBus> bus)
{
    return std::make_unique<MidiOutput>(std::make_unique<LoopbackMidiOut>(std::move(bus)), std::string());
}

MidiOutput::MidiOutput(std::unique_ptr<MidiOutBackend> backend, std::string unavailableReason)
    : MidiPortClient(std::move(backend), std::move(unavailableReason))
{
    _sendError.reserve(256);
}

bool MidiOutput::sendLocked(const uint8_t* bytes, std::size_t size)
{
    if (!_backend || size == 0 || size > 3)
        return false;
    return _backend->send(bytes, size, _sendError);
}

bool MidiOutput::send(const uint8_t* bytes, std::size_t size)
{
    std::lock_guard<std::mutex> lock(_portMutex);
    return sendLocked(bytes, size);
}

bool MidiOutput::trySend(const uint8_t* bytes, std::size_t size)
{
    std::unique_lock<std::mutex> lock(_portMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        _dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return sendLocked(bytes, size);
}

namespace {
uint8_t dataByte(int v)
{
    return static_cast<uint8_t>(v & 0x7F);
}
} // namespace

void MidiOutput::sendNoteOn(int note, int velocity, std::uint64_t)
{
    int v = 100;
    if (_sendVelocity.load(std::memory_order_relaxed))
        v = (velocity & 0x7F) == 0 ? 1 : velocity;
    const uint8_t bytes[] = {static_cast<uint8_t>(0x90 + channel()), dataByte(note), dataByte(v)};
    trySend(bytes, 3);
}

void MidiOutput::sendNoteOff(int note, int velocity, std::uint64_t)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(0x80 + channel()), dataByte(note), dataByte(velocity)};
    trySend(bytes, 3);
}

void MidiOutput::sendControlChange(int controller, int value, std::uint64_t)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(0xB0 + channel()), dataByte(controller), dataByte(value)};
    trySend(bytes, 3);
}

void MidiOutput::sendChannelMessage(int status, int data1, int data2, std::uint64_t)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(((status & 0xF0) | 0x80) + channel()), dataByte(data1),
                             dataByte(data2)};
    trySend(bytes, 3);
}

void MidiOutput::sendChannelPressure(int value, std::uint64_t)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(0xD0 + channel()), dataByte(value)};
    trySend(bytes, 2);
}
