// MIDI input port wrapper: one client with its virtual port and at most one opened port, read by
// the engine once per block.
//
// Threads: port changes (open, close, list) run on the main thread, outside the engine lock, under
// this object's own port lock; the audio thread reads through readMessages(), which only tries
// that lock and skips the block's poll when the port is busy. Nothing here throws; when no MIDI
// system is available the input reports itself unavailable with the library's reason and lists
// no ports.
//
// Time stamps: the library gives each message the time since the previous one; this wrapper adds
// them up into absolute seconds, anchored to the host clock (seconds since boot) at the first
// message read, which the tempo button's clock tracking needs.
#pragma once

#include "dsp/MidiInputSource.h"
#include "platform/MidiPortBackend.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class LoopbackMidiBus;

class MidiInput final : public MidiInputSource {
public:
    // System MIDI (ALSA, then JACK where a server runs). On failure the input is unavailable and
    // one line with the reason is printed (once per process, shared with MidiOutput).
    static std::unique_ptr<MidiInput> createSystem(const std::string& clientName);
    // In-process loopback for tests and the headless mode.
    static std::unique_ptr<MidiInput> createLoopback(std::shared_ptr<LoopbackMidiBus> bus);

    // backend may be null: the input is then unavailable for the given reason.
    MidiInput(std::unique_ptr<MidiInBackend> backend, std::string unavailableReason);
    ~MidiInput() override;

    bool available() const { return _backend != nullptr; }
    const std::string& unavailableReason() const { return _reason; }
    const char* apiName() const;

    // Main thread. Port names in back-end order (empty when unavailable or on error).
    std::vector<std::string> portNames();
    // Main thread. -1 for a name containing "Off"; else the first port whose name contains name
    // (an empty name matches the first port); 0 when nothing matches.
    int findPort(std::string_view name);
    // Main thread. Closes any opened port first. False (with lastError) when the library refuses.
    bool openPort(int index, const std::string& portName = "Tessaro");
    bool openVirtualPort(const std::string& portName);
    void closePort();
    bool isPortOpen();
    const std::string& lastError() const { return _lastError; }

    // Audio thread: see MidiInputSource.
    int readMessages(MidiMessage* out, int maxCount) override;

    // Holds the port lock for a sequence of port operations that must not interleave with a poll
    // (the open and close calls above take it themselves; do not call them while holding this).
    std::unique_lock<std::mutex> lockPort() { return std::unique_lock<std::mutex>(_portMutex); }

private:
    static double nowSeconds();

    std::unique_ptr<MidiInBackend> _backend;
    std::string _reason;
    std::string _lastError;
    std::mutex _portMutex;
    std::vector<uint8_t> _scratch; // reused by the audio thread; sized once
    double _absoluteSeconds = 0.0;
    bool _anchored = false;
};

// Prints "MIDI unavailable: <reason>" once per process; later calls print nothing.
void reportMidiUnavailableOnce(const std::string& reason);
