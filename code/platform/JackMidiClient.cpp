// One JACK client with at most one MIDI port.
#include "platform/JackMidiClient.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

std::string jackStatusText(jack_status_t status)
{
    if (status & JackServerFailed)
        return "the JACK server is not running";
    if (status & JackNameNotUnique)
        return "the JACK client name is taken";
    if (status & JackInitFailure)
        return "the JACK client could not be set up";
    if (status & JackVersionError)
        return "the JACK server speaks another protocol version";
    return "the JACK server refused the client (status " + std::to_string(int(status)) + ")";
}

} // namespace

std::unique_ptr<JackMidiClient> JackMidiClient::open(const std::string& name, Direction direction, std::string& error)
{
    // libjack's handshake binds a socket named after the client alone, whatever the server: a
    // client of the same name opening elsewhere at that moment makes the open fail at once
    // (JackServerFailed), and the next try finds the name free.
    jack_status_t status{};
    jack_client_t* client = nullptr;
    for (int attempt = 0; attempt < 3 && !client; ++attempt)
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client) {
        error = jackStatusText(status);
        return nullptr;
    }
    std::unique_ptr<JackMidiClient> self(new JackMidiClient(client, direction));
    const std::size_t limit = direction == Direction::In ? kInputQueueLimit : kOutputQueueLimit;
    self->_ring = jack_ringbuffer_create(limit * sizeof(Record) + 1);
    if (!self->_ring) {
        error = "no memory for the JACK MIDI queue";
        return nullptr;
    }
    jack_on_info_shutdown(
        client, [](jack_status_t code, const char* reason, void* arg) { shutDown(int(code), reason, arg); },
        self.get());
    if (jack_set_process_callback(client, &JackMidiClient::process, self.get()) != 0 || jack_activate(client) != 0) {
        error = "the JACK server did not start the client";
        return nullptr;
    }
    return self;
}

JackMidiClient::JackMidiClient(jack_client_t* client, Direction direction) : _client(client), _direction(direction) {}

JackMidiClient::~JackMidiClient()
{
    if (_port && _direction == Direction::Out)
        drain();
    stopProcessing();
    jack_deactivate(_client);
    if (_port)
        jack_port_unregister(_client, _port);
    _port = nullptr;
    jack_client_close(_client);
    if (_ring)
        jack_ringbuffer_free(_ring);
}

void JackMidiClient::shutDown(int, const char*, void* self)
{
    static_cast<JackMidiClient*>(self)->markServerGone();
}

std::vector<std::string> JackMidiClient::otherPorts() const
{
    std::vector<std::string> names;
    const unsigned long flags = _direction == Direction::In ? JackPortIsOutput : JackPortIsInput;
    const char** ports = jack_get_ports(_client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    if (!ports)
        return names; // none at all
    for (const char** p = ports; *p; ++p)
        names.emplace_back(*p);
    jack_free(ports);
    return names;
}

bool JackMidiClient::registerPort(const std::string& portName, std::string& error)
{
    if (_port)
        return true;
    const unsigned long flags = _direction == Direction::In ? JackPortIsInput : JackPortIsOutput;
    jack_port_t* port = jack_port_register(_client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
    if (!port) {
        error = "JACK could not make the port \"" + portName + "\"";
        return false;
    }
    _port = port;
    _livePort.store(port, std::memory_order_seq_cst);
    return true;
}

void JackMidiClient::unregisterPort()
{
    if (!_port)
        return;
    if (_direction == Direction::Out)
        drain();
    stopProcessing();
    jack_port_unregister(_client, _port);
    _port = nullptr;
    if (_direction == Direction::Out)
        jack_ringbuffer_reset(_ring); // what did not go out in time is dropped with the port
}

bool JackMidiClient::connect(const std::string& other, std::string& error)
{
    if (!_port) {
        error = "no port to connect";
        return false;
    }
    const char* own = jack_port_name(_port);
    const int result = _direction == Direction::In ? jack_connect(_client, other.c_str(), own)
                                                   : jack_connect(_client, own, other.c_str());
    if (result == 0 || result == EEXIST)
        return true;
    error = jack_port_by_name(_client, other.c_str()) ? "JACK refused the connection" : "the port is no longer there";
    return false;
}

void JackMidiClient::disconnect(const std::string& other)
{
    if (!_port)
        return;
    const char* own = jack_port_name(_port);
    if (_direction == Direction::In)
        jack_disconnect(_client, other.c_str(), own);
    else
        jack_disconnect(_client, own, other.c_str());
}

bool JackMidiClient::write(const uint8_t* bytes, std::size_t size, std::string& error)
{
    if (size == 0 || size > 3) {
        error = "a JACK MIDI message takes 1 to 3 bytes here";
        return false;
    }
    if (!_port)
        return true; // no port: nobody to send to
    if (jack_ringbuffer_write_space(_ring) < sizeof(Record)) {
        error = "the JACK MIDI output queue is full";
        return false;
    }
    Record r{};
    r.size = static_cast<std::uint8_t>(size);
    std::memcpy(r.bytes, bytes, size);
    jack_ringbuffer_write(_ring, reinterpret_cast<const char*>(&r), sizeof r);
    return true;
}

bool JackMidiClient::read(std::vector<uint8_t>& bytes, double& deltaSeconds)
{
    if (jack_ringbuffer_read_space(_ring) < sizeof(Record))
        return false;
    Record r{};
    jack_ringbuffer_read(_ring, reinterpret_cast<char*>(&r), sizeof r);
    bytes.assign(r.bytes, r.bytes + r.size);
    deltaSeconds = _readAny && r.usecs > _lastReadUsecs ? double(r.usecs - _lastReadUsecs) * 1e-6 : 0.0;
    if (!_readAny || r.usecs > _lastReadUsecs)
        _lastReadUsecs = r.usecs;
    _readAny = true;
    return true;
}

int JackMidiClient::process(jack_nframes_t frames, void* arg)
{
    auto* self = static_cast<JackMidiClient*>(arg);
    // Entered before the port is looked at: stopProcessing() either sees this cycle counted and
    // waits for it to leave, or cleared the port before this cycle looks.
    self->_entered.fetch_add(1, std::memory_order_seq_cst);
    if (jack_port_t* port = self->_livePort.load(std::memory_order_seq_cst)) {
        if (self->_direction == Direction::In)
            self->receive(port, frames);
        else
            self->transmit(port, frames);
    }
    self->_left.fetch_add(1, std::memory_order_release);
    return 0;
}

void JackMidiClient::receive(jack_port_t* port, jack_nframes_t frames)
{
    void* buffer = jack_port_get_buffer(port, frames);
    if (!buffer)
        return;
    const jack_nframes_t cycleStart = jack_last_frame_time(_client);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || !event.buffer || event.size == 0)
            continue;
        const jack_midi_data_t first = event.buffer[0];
        const jack_midi_data_t last = event.buffer[event.size - 1];
        // System exclusive is ignored, also where it continues over several events (data bytes
        // up to its 0xF7); real-time bytes may come between them, and any other status byte
        // ends one left unfinished.
        if (first == 0xF0) {
            _inSysex = last != 0xF7;
            continue;
        }
        if (first < 0x80) {
            if (_inSysex)
                _inSysex = last != 0xF7;
            continue; // a continuation, or data without a status: nothing for us
        }
        if (first < 0xF8)
            _inSysex = false;
        if (first == 0xF7 || first == 0xFE)
            continue; // the end of a system exclusive; active sensing (clock and time code are kept)
        if (event.size > 3)
            continue; // only short messages go on
        if (jack_ringbuffer_write_space(_ring) < sizeof(Record) ||
            jack_ringbuffer_read_space(_ring) >= kInputQueueLimit * sizeof(Record)) {
            _dropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        Record r{};
        r.usecs = jack_frames_to_time(_client, cycleStart + event.time);
        r.size = static_cast<std::uint8_t>(event.size);
        std::memcpy(r.bytes, event.buffer, event.size);
        jack_ringbuffer_write(_ring, reinterpret_cast<const char*>(&r), sizeof r);
    }
}

void JackMidiClient::transmit(jack_port_t* port, jack_nframes_t frames)
{
    void* buffer = jack_port_get_buffer(port, frames);
    if (!buffer)
        return;
    jack_midi_clear_buffer(buffer);
    int placed = 0;
    Record r{};
    while (jack_ringbuffer_peek(_ring, reinterpret_cast<char*>(&r), sizeof r) == sizeof r) {
        // All at the cycle's first frame, in the order they were written.
        jack_midi_data_t* data = jack_midi_event_reserve(buffer, 0, r.size);
        if (!data && placed > 0)
            break; // the port's buffer is full: the rest go in the next cycle
        if (data) {
            std::memcpy(data, r.bytes, r.size);
            ++placed;
        }
        jack_ringbuffer_read_advance(_ring, sizeof r);
    }
}

void JackMidiClient::stopProcessing()
{
    _livePort.store(nullptr, std::memory_order_seq_cst);
    const std::uint64_t entered = _entered.load(std::memory_order_seq_cst);
    // A cycle inside the callback runs a bounded stretch of code of ours and leaves. Only where
    // the server has gone may libjack have ended its process thread inside (a cancellation
    // point in a library under us): then the wait ends after a second, far longer than a cycle.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainLimitMs);
    while (_left.load(std::memory_order_acquire) < entered &&
           !(_serverGone.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() >= end))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void JackMidiClient::drain()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendLimitMs);
    while (jack_ringbuffer_read_space(_ring) >= sizeof(Record) && !_serverGone.load(std::memory_order_relaxed) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::size_t left = jack_ringbuffer_read_space(_ring) / sizeof(Record);
    if (left > 0)
        std::fprintf(stderr, "JACK: %zu MIDI message%s not sent before the port %s closed (%s)\n", left,
                     left == 1 ? " was" : "s were", jack_port_name(_port),
                     _serverGone.load(std::memory_order_relaxed) ? "the server has gone"
                                                                  : "the server ran no cycle of ours in time");
}
