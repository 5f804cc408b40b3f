// Integration test: what Tessaro's JACK MIDI input passes on from a port. A program writes, in
// one process cycle, a system exclusive message, active sensing, a clock tick, a note on, a
// system exclusive split over two events, an end of exclusive alone, a stray data byte and a
// Control Change; the input hands on the clock tick, the note on and the Control Change, in
// that order, and nothing else. Skipped where no JACK server can be started; every wait is
// bounded.
#include "JackCycleWatch.h"
#include "JackTestServer.h"
#include "support/ChangeWait.h"

#include "platform/MidiInput.h"
#include "platform/RtMidiPort.h"

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

// The program "Raw" with the MIDI output "out": once armed, it writes the events below in the
// first cycle in which its port is connected.
class RawMidiWriter {
public:
    RawMidiWriter()
    {
        jack_status_t status{};
        _client = jack_client_open("Raw", JackNoStartServer, &status);
        if (!_client)
            return;
        _port = jack_port_register(_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (!_port || jack_set_process_callback(_client, &RawMidiWriter::process, this) != 0 ||
            jack_activate(_client) != 0) {
            jack_client_close(_client);
            _client = nullptr;
        }
    }
    ~RawMidiWriter()
    {
        if (_client) {
            jack_deactivate(_client);
            jack_client_close(_client);
        }
    }
    RawMidiWriter(const RawMidiWriter&) = delete;
    RawMidiWriter& operator=(const RawMidiWriter&) = delete;

    bool ready() const { return _client != nullptr; }
    void arm() { _armed.store(true); }

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<RawMidiWriter*>(arg);
        void* buffer = jack_port_get_buffer(self->_port, frames);
        if (!buffer)
            return 0;
        jack_midi_clear_buffer(buffer);
        if (!self->_armed.load() || jack_port_connected(self->_port) <= 0)
            return 0;
        self->_armed.store(false);
        const std::vector<std::vector<jack_midi_data_t>> events = {
            {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, // a whole system exclusive
            {0xFE},                               // active sensing
            {0xF8},                               // clock
            {0x90, 60, 100},                      // note on
            {0xF0, 0x43, 0x10},                   // a system exclusive begun...
            {0x4C, 0x00, 0xF7},                   // ...and ended in a second event
            {0xF7},                               // an end of exclusive alone
            {0x22},                               // a data byte without a status
            {0xB0, 7, 16},                        // Control Change
        };
        jack_nframes_t at = 0;
        for (const auto& e : events)
            jack_midi_event_write(buffer, at++, e.data(), e.size());
        return 0;
    }

    jack_client_t* _client = nullptr;
    jack_port_t* _port = nullptr;
    std::atomic<bool> _armed{false};
};

TEST(MidiJackEngine, SystemExclusiveAndActiveSensingAreLeftOutClockAndNotesPass)
{
    JackTestServer server;
    if (!server.running())
        GTEST_SKIP() << "no JACK server could be started here: " << server.why();
    ChangeWait cycles;
    const JackCycleWatch watch(cycles);
    RawMidiWriter raw;
    ASSERT_TRUE(raw.ready()) << "the writing program could not join the JACK server";
    std::string reason;
    auto backend = createRtMidiIn("Tessaro", MidiSystemApi::JackOnly, reason);
    ASSERT_TRUE(backend) << reason;
    MidiInput in(std::move(backend), "");
    ASSERT_GE(in.reopenPortByName("Raw:out"), 0) << in.lastError();

    // A connection new to JACK may miss a cycle: the program writes again every twenty cycles
    // until the Control Change, the last event, has been read.
    std::vector<MidiMessage> got;
    int wakes = 0;
    const bool ended = cycles.until(std::chrono::seconds(30), [&] {
        if (wakes++ % 20 == 0)
            raw.arm();
        MidiMessage buf[32];
        const int n = in.readMessages(buf, 32);
        got.insert(got.end(), buf, buf + n);
        return !got.empty() && got.back().status == 0xB0;
    });
    ASSERT_TRUE(ended) << "the Control Change did not arrive within 30 s";
    // Every write passes on the same three messages, in their order.
    ASSERT_EQ(got.size() % 3, 0u);
    for (std::size_t i = 0; i < got.size(); i += 3) {
        SCOPED_TRACE("messages " + std::to_string(i + 1) + " to " + std::to_string(i + 3));
        EXPECT_EQ(got[i].status, 0xF8);
        EXPECT_EQ(got[i + 1].status, 0x90);
        EXPECT_EQ(got[i + 1].data1, 60);
        EXPECT_EQ(got[i + 1].data2, 100);
        EXPECT_EQ(got[i + 2].status, 0xB0);
        EXPECT_EQ(got[i + 2].data1, 7);
        EXPECT_EQ(got[i + 2].data2, 16);
        // Stamped in the order they came.
        EXPECT_LE(got[i].timestamp, got[i + 1].timestamp);
        EXPECT_LE(got[i + 1].timestamp, got[i + 2].timestamp);
    }
}

} // namespace
