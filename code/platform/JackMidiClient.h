// One JACK client with at most one MIDI port, input or output, on libjack.
//
// The port's data passes through a lock-free ring between JACK's process thread and one other
// thread: an output's sender writes messages that the next process cycle puts into the port's
// buffer; an input's process cycle queues what arrived, and the reader (the audio thread) takes
// it without ever waiting.
//
// Closing is ordered so that the process thread never touches a port or a ring that is going:
// the process callback is told to stop (the live port cleared) and seen to stop (every cycle
// that started before has left the callback); then, for the client, jack_deactivate,
// jack_port_unregister and jack_client_close, and only then are the rings freed. A port closed
// on its own (the client stays) is unregistered after the same stop.
//
// Threads: open, the port calls and the destructor on one thread at a time (the owner's lock);
// write() on one sender thread at a time and read() on one reader thread at a time, each beside
// the port calls of the owner only under the owner's lock. Nothing here throws.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <jack/ringbuffer.h>
#include <jack/types.h>

class JackMidiClient {
public:
    enum class Direction { In, Out };
    // Messages an input keeps until they are read; later ones are dropped (and counted).
    static constexpr std::size_t kInputQueueLimit = 1024;
    // Messages an output holds for the next process cycles.
    static constexpr std::size_t kOutputQueueLimit = 4096;
    // How long closing waits for a process cycle inside our callback to leave where the server
    // has gone (libjack may have ended its thread there).
    static constexpr int kDrainLimitMs = 1000;
    // How long closing an output's port waits, while its server lives, for the process cycles to
    // send what is queued: a machine short of cores may give a JACK client no cycle for a second
    // or more, and a note off dropped here leaves a note sounding where it went.
    static constexpr int kSendLimitMs = 5000;

    // A client named `name` (JACK adds a number when it is taken) on the running server; never
    // starts one. Active at once, without a port. Null, with libjack's reason, on failure.
    static std::unique_ptr<JackMidiClient> open(const std::string& name, Direction direction, std::string& error);
    ~JackMidiClient();
    JackMidiClient(const JackMidiClient&) = delete;
    JackMidiClient& operator=(const JackMidiClient&) = delete;

    // The server went away (or is going): closing waits for no process cycle.
    void markServerGone() { _serverGone.store(true, std::memory_order_relaxed); }

    // Full names ("client:port") of the server's MIDI ports of the other direction (what this
    // client's port can connect to), in the server's order.
    std::vector<std::string> otherPorts() const;

    bool hasPort() const { return _port != nullptr; }
    // Registers the client's port. False (with the reason) when JACK refuses.
    bool registerPort(const std::string& portName, std::string& error);
    // Unregisters the port: an output's queued messages go out first (for at most
    // kSendLimitMs; what is still queued then is dropped, and one line says so); the process
    // callback is stopped before. Unread input stays readable.
    void unregisterPort();
    // Connects the port to the port of the other direction named `other` (a full name).
    bool connect(const std::string& other, std::string& error);
    void disconnect(const std::string& other);

    // Output, sender thread: queues one message (1 to 3 bytes) for the next process cycle.
    // Without a port it goes nowhere and counts as done. False when the queue is full.
    bool write(const uint8_t* bytes, std::size_t size, std::string& error);
    // Input, reader thread: the oldest queued message and the seconds since the message read
    // before it (0 for the first). False when none is queued. Never waits; allocates nothing when
    // bytes holds 3.
    bool read(std::vector<uint8_t>& bytes, double& deltaSeconds);
    // Input: messages dropped because the queue was full.
    std::uint64_t droppedCount() const { return _dropped.load(std::memory_order_relaxed); }

private:
    // One queued message: its bytes and, on input, when it arrived (JACK's microseconds).
    struct Record {
        std::uint64_t usecs;
        std::uint8_t size;
        std::uint8_t bytes[3];
        std::uint8_t pad[4];
    };

    JackMidiClient(jack_client_t* client, Direction direction);
    static int process(jack_nframes_t frames, void* self);
    static void shutDown(int code, const char* reason, void* self);
    void receive(jack_port_t* port, jack_nframes_t frames);
    void transmit(jack_port_t* port, jack_nframes_t frames);
    // Clears the live port and returns once no process cycle can still use it or the rings (where
    // the server has gone, after a second at most).
    void stopProcessing();
    // Output: waits (bounded) until the process cycles have taken every queued message.
    void drain();

    jack_client_t* _client;
    Direction _direction;
    jack_ringbuffer_t* _ring = nullptr;
    jack_port_t* _port = nullptr; // the owner's view: registered, under the owner's lock

    // What the process callback reads: the port it may use (null: touch nothing), and how many
    // cycles have entered and left it.
    std::atomic<jack_port_t*> _livePort{nullptr};
    std::atomic<std::uint64_t> _entered{0};
    std::atomic<std::uint64_t> _left{0};
    std::atomic<bool> _serverGone{false};

    // Process thread only.
    bool _inSysex = false;
    // Reader thread only.
    std::uint64_t _lastReadUsecs = 0;
    bool _readAny = false;
    std::atomic<std::uint64_t> _dropped{0};
};
