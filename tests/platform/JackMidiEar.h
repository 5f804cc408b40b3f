// Test helper: a JACK client with one MIDI input port that listens as a synth program does. Its
// process callback copies every message of every cycle into a queue of its own, so nothing
// depends on the test reading at the right moment; read() moves what arrived into `heard`.
//
// A client that gets no core for a while on a busy machine (the test servers run without
// realtime priority) can be passed over by the server for a cycle, and what the cycle carried
// never reaches it. The ear sees that: the server's frame time at each of its cycles moves by
// more than one period. missedCycles() counts them, so a test can tell a message that its
// listener missed from one that was never sent, and ask a second ear on the same output.
#pragma once

#include "JackTestServer.h"
#include "dsp/MidiMessage.h"

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

class JackMidiEar {
public:
    // A client named `client` with the input port `port` on the running server. A server that has
    // only just come up may refuse a client for a while on a busy machine: asked again every
    // 100 ms for up to 30 s. running() says whether it opened, why() why not.
    JackMidiEar(const std::string& client, const std::string& port)
    {
        _ring = jack_ringbuffer_create(kQueue * sizeof(Record) + 1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_client && std::chrono::steady_clock::now() < end) {
            jack_status_t status{};
            _client = jack_client_open(client.c_str(), JackNoStartServer, &status);
            if (!_client) {
                _why = "JACK refused the client \"" + client + "\" (status " + std::to_string(int(status)) + ")";
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (!_client)
            return;
        _port = jack_port_register(_client, port.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!_port || jack_set_process_callback(_client, &JackMidiEar::process, this) != 0 ||
            jack_activate(_client) != 0) {
            _why = "JACK would not make the port \"" + port + "\" or start its client";
            jack_client_close(_client);
            _client = nullptr;
        }
    }
    ~JackMidiEar()
    {
        if (_client) {
            jack_deactivate(_client);
            jack_client_close(_client);
        }
        jack_ringbuffer_free(_ring);
    }
    JackMidiEar(const JackMidiEar&) = delete;
    JackMidiEar& operator=(const JackMidiEar&) = delete;

    bool running() const { return _client != nullptr; }
    const std::string& why() const { return _why; }
    // The port's full name ("client:port").
    std::string portName() const { return _port ? jack_port_name(_port) : std::string(); }

    // Connects the first output port whose full name matches the regular expression `output`
    // (as jack_get_ports takes it) to this ear, as a musician connects a second program by hand.
    bool listenTo(const std::string& output)
    {
        if (!_client)
            return false;
        const char** ports = jack_get_ports(_client, output.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
        if (!ports)
            return false;
        const int result = jack_connect(_client, ports[0], jack_port_name(_port));
        jack_free(ports);
        return result == 0 || result == EEXIST;
    }

    // Moves what the cycles have queued into `heard`; never waits.
    void read()
    {
        Record r{};
        while (jack_ringbuffer_read_space(_ring) >= sizeof r) {
            jack_ringbuffer_read(_ring, reinterpret_cast<char*>(&r), sizeof r);
            heard.emplace_back(r.bytes[0], r.bytes[1], r.bytes[2], 0.0);
        }
    }
    // Note ons (0x9n with a velocity) or note offs (0x8n, or 0x9n with velocity 0) of `note` heard.
    int count(bool on, int note) const
    {
        int n = 0;
        for (const MidiMessage& m : heard) {
            const int kind = m.status & 0xF0;
            const bool isOn = kind == 0x90 && m.data2 != 0;
            const bool isOff = kind == 0x80 || (kind == 0x90 && m.data2 == 0);
            if (m.data1 == note && (on ? isOn : isOff))
                ++n;
        }
        return n;
    }
    std::string describe() const
    {
        std::string text;
        char line[32];
        for (const MidiMessage& m : heard) {
            std::snprintf(line, sizeof line, " %02X %02X %02X;", m.status, m.data1, m.data2);
            text += line;
        }
        return text.empty() ? " nothing" : text;
    }
    // Cycles the server ran without this ear since it opened, and messages it could not keep
    // (its queue full).
    unsigned long missedCycles() const { return _missed.load(std::memory_order_acquire); }
    unsigned long dropped() const { return _dropped.load(std::memory_order_acquire); }

    std::vector<MidiMessage> heard;

private:
    static constexpr std::size_t kQueue = 4096;
    struct Record {
        std::uint8_t bytes[3];
        std::uint8_t size;
    };

    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<JackMidiEar*>(arg);
        const jack_nframes_t start = jack_last_frame_time(self->_client);
        if (self->_cycles++ > 0 && start - self->_lastStart > frames)
            self->_missed.fetch_add((start - self->_lastStart) / frames - 1, std::memory_order_release);
        self->_lastStart = start;
        void* buffer = jack_port_get_buffer(self->_port, frames);
        const std::uint32_t n = buffer ? jack_midi_get_event_count(buffer) : 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0 || event.size > 3)
                continue;
            Record r{};
            std::memcpy(r.bytes, event.buffer, event.size);
            r.size = static_cast<std::uint8_t>(event.size);
            if (jack_ringbuffer_write_space(self->_ring) < sizeof r) {
                self->_dropped.fetch_add(1, std::memory_order_release);
                continue;
            }
            jack_ringbuffer_write(self->_ring, reinterpret_cast<const char*>(&r), sizeof r);
        }
        return 0;
    }

    jack_client_t* _client = nullptr;
    jack_port_t* _port = nullptr;
    jack_ringbuffer_t* _ring = nullptr;
    std::string _why;
    // Process thread only.
    unsigned long _cycles = 0;
    jack_nframes_t _lastStart = 0;
    std::atomic<unsigned long> _missed{0};
    std::atomic<unsigned long> _dropped{0};
};

// The note off of `note` reached `synth` (heard, after its read()s, in its `heard`); where the
// synth's client missed a cycle since `missedBefore`, the note off reached `twin`, a second ear on
// the same output, instead. A miss of both is a failure that says so.
inline ::testing::AssertionResult noteOffReached(const JackMidiEar& synth, const JackMidiEar& twin, int note,
                                                 unsigned long missedBefore)
{
    if (synth.count(false, note) > 0)
        return ::testing::AssertionSuccess();
    const unsigned long missed = synth.missedCycles() - missedBefore;
    if (missed > 0 && twin.count(false, note) > 0)
        return ::testing::AssertionSuccess() << "the synth missed " << missed << " cycle(s); its twin heard it";
    return ::testing::AssertionFailure() << "the synth never got the note off of " << note << " (it missed " << missed
                                         << " cycle(s) meanwhile); read" << synth.describe() << "\n  its twin on the same output read"
                                         << twin.describe();
}
