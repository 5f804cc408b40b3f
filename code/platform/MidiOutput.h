// MIDI output port wrapper: one client with its virtual port and at most one opened port; a
// message goes to both.
//
// Threads: port changes run on the main thread under this object's port lock. send() may block
// briefly on that lock (main thread); trySend() only tries it and drops the message when the port
// is being changed (audio thread). Nothing here throws; without a MIDI system the output is
// unavailable and sends nothing.
#pragma once

#include "platform/MidiPortBackend.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class LoopbackMidiBus;

class MidiOutput {
public:
    static std::unique_ptr<MidiOutput> createSystem(const std::string& clientName);
    static std::unique_ptr<MidiOutput> createLoopback(std::shared_ptr<LoopbackMidiBus> bus);

    MidiOutput(std::unique_ptr<MidiOutBackend> backend, std::string unavailableReason);
    virtual ~MidiOutput();

    bool available() const { return _backend != nullptr; }
    const std::string& unavailableReason() const { return _reason; }
    const char* apiName() const;

    std::vector<std::string> portNames();
    int findPort(std::string_view name);
    bool openPort(int index, const std::string& portName = "Tessaro");
    bool openVirtualPort(const std::string& portName);
    void closePort();
    bool isPortOpen();
    const std::string& lastError() const { return _lastError; }

    // Main thread: sends size (1..3) bytes. False when unavailable or the library refused.
    bool send(const uint8_t* bytes, std::size_t size);
    // Audio thread: as send, but never waits for the port lock.
    bool trySend(const uint8_t* bytes, std::size_t size);
    uint64_t droppedCount() const { return _dropped.load(std::memory_order_relaxed); }

    std::unique_lock<std::mutex> lockPort() { return std::unique_lock<std::mutex>(_portMutex); }

private:
    bool sendLocked(const uint8_t* bytes, std::size_t size);

    std::unique_ptr<MidiOutBackend> _backend;
    std::string _reason;
    std::string _lastError;
    std::string _sendError; // written only under the port lock while sending
    std::mutex _portMutex;
    std::atomic<uint64_t> _dropped{0};
};
