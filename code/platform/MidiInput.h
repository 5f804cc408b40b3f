// MIDI input port wrapper: one client with its virtual port and at most one opened port, read by
// the engine once per block.
//
// Threads: port changes (open, close, list) run on the main thread, outside the engine lock, under
// this object's own port lock; the audio thread reads through readMessages(), which only tries
// that lock and skips the block's poll when the port is busy. Nothing here throws; when no MIDI
// system is available the input reports itself unavailable with the library's reason and lists
// no ports.
//
// Notes left down: the wrapper keeps the notes its port has started and not yet ended (per
// channel, under the port lock). When the port is closed or replaced, for whatever reason (a
// choice on the setup page, the port going away, quit), the next read hands the engine a note
// off for each of them, through the same path as the port's own messages, so nothing the port
// left down keeps sounding. What the closed port sent and the engine had not read yet is taken
// out of the back end at the close, before another port opens, and handed over first, before
// those note offs: the new port's messages, which the back end queues behind it, come after.
//
// Time stamps: the library gives each message the time since the previous one; this wrapper adds
// them up into absolute seconds, anchored to the host clock (seconds since boot; a headless run's
// frame clock for its loopback input) at the first message read, which the tempo button's clock
// tracking needs.
#pragma once

#include "dsp/MidiInputSource.h"
#include "platform/MidiPortClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class LoopbackMidiBus;

class MidiInput final : public MidiInputSource, public MidiPortClient<MidiInBackend> {
public:
    // System MIDI (ALSA, then JACK where a server runs). On failure the input is unavailable and
    // one line with the reason is printed (once per process, shared with MidiOutput).
    static std::unique_ptr<MidiInput> createSystem(const std::string& clientName);
    // In-process loopback for tests and the headless mode. `clock` (seconds; empty: the host
    // clock) stamps the messages and anchors the absolute time stamps: a headless run passes
    // its frame clock, so MIDI clock ticks give the same tempo every run.
    static std::unique_ptr<MidiInput> createLoopback(std::shared_ptr<LoopbackMidiBus> bus,
                                                     std::function<double()> clock = {});

    // backend may be null: the input is then unavailable for the given reason. `clock` as above.
    MidiInput(std::unique_ptr<MidiInBackend> backend, std::string unavailableReason,
              std::function<double()> clock = {});

    // Audio thread: see MidiInputSource.
    int readMessages(MidiMessage* out, int maxCount) override;

protected:
    void portChanged() override
    {
        _anchored = false;
        _releaseHeld = true;
    }
    void portClosed() override;

private:
    static double hostSeconds();
    double nowSeconds() const { return _clock ? _clock() : hostSeconds(); }
    // Port lock held (audio thread). Notes the port started and ended; a pending slide (CC 84).
    void trackHeld(const MidiMessage& m);
    // Port lock held (audio thread). Note offs for what the port left down, at most maxCount;
    // returns how many. _releaseHeld stays set until all went out.
    int releaseHeld(MidiMessage* out, int maxCount);
    // Port lock held. The back end's next short message, stamped and tracked; false when none.
    bool readOne(MidiMessage& m);

    std::function<double()> _clock;
    std::vector<uint8_t> _scratch; // reused by the audio thread; sized once
    double _absoluteSeconds = 0.0;
    bool _anchored = false;
    // Under the port lock: one bit per note and channel the port left down.
    std::uint64_t _held[16][2] = {};
    int _slideNote = -1;    // CC 84's note while a slide is announced, else -1
    int _slideChannel = 0;  // its channel (0..15)
    bool _releaseHeld = false;
    // Under the port lock: messages of closed ports not yet read, oldest first from
    // _heldOverPosition. Sized once, as the back ends' queues: a closed port cannot have left more.
    static constexpr int kHeldOverLimit = 1024;
    std::vector<MidiMessage> _heldOver;
    int _heldOverCount = 0;
    int _heldOverPosition = 0;
};

// Prints "MIDI unavailable: <reason>" once per process; later calls print nothing.
void reportMidiUnavailableOnce(const std::string& reason);

// The app's MIDI input client: the one the shell handed over, or the system's, made by
// App::init; never destroyed.
extern MidiInput* midiIn;
