// The back-end interface under our MIDI input and output wrappers: RtMidi (ALSA), our own JACK
// client and the in-process loopback implement it. Back ends never throw; failures come back as
// false with a reason text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MidiPortWatcher;

// What input and output back ends share: the port list and one port at a time.
class MidiPortBackend {
public:
    virtual ~MidiPortBackend() = default;
    virtual const char* apiName() const = 0;
    // Port names in back-end order; on failure the list is empty and error says why.
    virtual std::vector<std::string> portNames(std::string& error) = 0;
    virtual bool openPort(unsigned index, const std::string& portName, std::string& error) = 0;
    virtual bool openVirtualPort(const std::string& portName, std::string& error) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
    // A watcher that notices this back end's MIDI system losing ports (see MidiPortWatcher.h);
    // null where there is none. Made once, by the port client.
    virtual std::unique_ptr<MidiPortWatcher> makePortWatcher();
};

class MidiInBackend : public MidiPortBackend {
public:
    // Next queued message: bytes (replaced) and seconds since the previous message (0 for the
    // first). False when the queue is empty. Allocates nothing when bytes has enough capacity.
    virtual bool readMessage(std::vector<uint8_t>& bytes, double& deltaSeconds) = 0;
    // The arrival time of the message last read, in seconds on the clock the input wrapper
    // anchors to, when the back end knows it (the loopback does; ALSA and JACK give deltas only).
    virtual bool lastMessageTime(double& /*seconds*/) const { return false; }
};

class MidiOutBackend : public MidiPortBackend {
public:
    virtual bool send(const uint8_t* bytes, std::size_t size, std::string& error) = 0;
};

// The index of the first port whose name contains name (an empty name: the first port); -1 for
// exactly "Off" and when no port matches.
int findMidiPortByName(const std::vector<std::string>& names, std::string_view name);

// name without a trailing " <client>:<port>" pair of sequencer numbers; other names unchanged.
// Back ends list their ports through it, so lists, files and matching never see the numbers.
std::string stripPortNumbers(const std::string& name);

// Closes the back end's port and opens the one at index (index < 0: none). The caller holds
// its port lock. A missing back end fails with unavailableReason.
bool reopenMidiPort(MidiPortBackend* backend, int index, const std::string& portName,
                    const std::string& unavailableReason, std::string& lastError);
