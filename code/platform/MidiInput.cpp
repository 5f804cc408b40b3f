// MIDI input port wrapper.
#include "platform/MidiInput.h"

#include "platform/LoopbackMidiPort.h"
#include "platform/RtMidiPort.h"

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
}

double MidiInput::hostSeconds()
{
    // Host time (the monotonic clock since boot), not time since the program started: the tempo
    // button's clock tracking keeps ticks within 1 % of their mean, which only works when the
    // stamps are large compared with the span of the ticks it keeps.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int MidiInput::readMessages(MidiMessage* out, int maxCount)
{
    std::unique_lock<std::mutex> lock(_portMutex, std::try_to_lock);
    if (!lock.owns_lock() || !_backend)
        return 0; // busy being reopened: the messages wait for the next block
    int count = 0;
    double delta = 0.0;
    while (count < maxCount && _backend->readMessage(_scratch, delta)) {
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
        MidiMessage& m = out[count++];
        m.status = _scratch[0];
        m.data1 = _scratch.size() > 1 ? _scratch[1] : 0;
        m.data2 = _scratch.size() > 2 ? _scratch[2] : 0;
        m.timestamp = _absoluteSeconds;
    }
    return count;
}
