// In-process MIDI back end for tests and the headless mode: outputs deliver to inputs on the
// same bus, by cable name. The bus always has the cable "Loopback"; a virtual port adds a cable
// named after it for as long as it is open.
//
// Thread safety: every operation may run on any thread; each input's queue has its own mutex.
// Like the system back end, an input keeps at most 1024 messages, drops system exclusive and
// active sensing, and keeps timing messages.
#pragma once

#include "platform/MidiPortBackend.h"
#include "platform/MidiPortWatcher.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LoopbackMidiIn;

class LoopbackMidiBus : public std::enable_shared_from_this<LoopbackMidiBus> {
public:
    static constexpr const char* kDefaultCable = "Loopback";

    // The process-wide bus used by the headless mode.
    static std::shared_ptr<LoopbackMidiBus> shared();

    std::vector<std::string> cableNames() const;
    // Delivers one message to every input listening on the cable. A message from an output's
    // virtual port reaches the inputs connected to that port, never another virtual input of
    // the same name: the app's own virtual input and output share one name, and a system
    // sequencer keeps them apart (else every note the app sends would come back as input).
    void deliver(const std::string& cable, const uint8_t* bytes, std::size_t size,
                 bool fromVirtualOutput = false);

    // Bookkeeping used by the loopback ports.
    void addVirtualCable(const std::string& name);
    void removeVirtualCable(const std::string& name);
    void listen(LoopbackMidiIn* input, const std::string& cable, bool virtualPort = false);
    void unlisten(LoopbackMidiIn* input);
    // Counts the cables that went away (a virtual port closed); any thread, lock-free.
    std::uint64_t removals() const { return _removals.load(std::memory_order_acquire); }

private:
    mutable std::mutex _mutex;
    std::atomic<std::uint64_t> _removals{0};
    std::vector<std::string> _virtualCables;
    struct Listener {
        LoopbackMidiIn* input;
        std::string cable;
        bool virtualPort;  // the input's own virtual port, not a connection to another port
    };
    std::vector<Listener> _listeners;
};

// Reports a cable of the bus that went away (see MidiPortWatcher.h).
class LoopbackPortWatcher final : public MidiPortWatcher {
public:
    explicit LoopbackPortWatcher(std::shared_ptr<LoopbackMidiBus> bus) : _bus(std::move(bus)) {}
    void arm() override;
    bool takeChange() override;

private:
    std::shared_ptr<LoopbackMidiBus> _bus;
    bool _armed = false;
    std::uint64_t _seen = 0;
};

class LoopbackMidiIn final : public MidiInBackend {
public:
    static constexpr std::size_t kQueueLimit = 1024;

    // `clock` stamps each message as it arrives (seconds); empty: the monotonic host clock. A
    // headless run passes its own frame clock, so the stamps are the same every run.
    explicit LoopbackMidiIn(std::shared_ptr<LoopbackMidiBus> bus, std::function<double()> clock = {});
    ~LoopbackMidiIn() override;

    const char* apiName() const override { return "loopback"; }
    std::vector<std::string> portNames(std::string& error) override;
    bool openPort(unsigned index, const std::string& portName, std::string& error) override;
    bool openVirtualPort(const std::string& portName, std::string& error) override;
    void closePort() override;
    bool isPortOpen() const override;
    bool readMessage(std::vector<uint8_t>& bytes, double& deltaSeconds) override;
    bool lastMessageTime(double& seconds) const override;
    std::unique_ptr<MidiPortWatcher> makePortWatcher() override { return std::make_unique<LoopbackPortWatcher>(_bus); }

    // Called by the bus on the sender's thread.
    void receive(const uint8_t* bytes, std::size_t size);

private:
    struct Queued {
        uint8_t bytes[3];
        uint8_t size;
        double time; // seconds on the input's clock
    };
    double now() const;

    std::shared_ptr<LoopbackMidiBus> _bus;
    std::function<double()> _clock;
    mutable std::mutex _mutex;
    Queued _ring[kQueueLimit]; // fixed ring: reading never frees memory
    std::size_t _head = 0;
    std::size_t _count = 0;
    std::string _virtualName;
    bool _connected = false;
    bool _haveLast = false;
    double _lastTime = 0.0;
};

class LoopbackMidiOut final : public MidiOutBackend {
public:
    explicit LoopbackMidiOut(std::shared_ptr<LoopbackMidiBus> bus);
    ~LoopbackMidiOut() override;

    const char* apiName() const override { return "loopback"; }
    std::vector<std::string> portNames(std::string& error) override;
    bool openPort(unsigned index, const std::string& portName, std::string& error) override;
    bool openVirtualPort(const std::string& portName, std::string& error) override;
    void closePort() override;
    bool isPortOpen() const override;
    bool send(const uint8_t* bytes, std::size_t size, std::string& error) override;
    std::unique_ptr<MidiPortWatcher> makePortWatcher() override { return std::make_unique<LoopbackPortWatcher>(_bus); }

private:
    std::shared_ptr<LoopbackMidiBus> _bus;
    mutable std::mutex _mutex;
    std::string _cable;       // opened port's cable, empty when none
    std::string _virtualName; // our own virtual cable, empty when none
};
