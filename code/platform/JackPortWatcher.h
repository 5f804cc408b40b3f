// Watches a JACK server for ports and clients that go away and for the server shutting down,
// through a JACK client of its own (no ports). See MidiPortWatcher.h.
//
// JACK's word that its server ended comes through that client, and the client can be missing:
// its opening can fail (libjack's handshake uses a socket named after the client alone, which
// another process opening a client of that name on another server can take for a moment), or
// another holder may close it as stale before JACK's word arrives. So the watcher also keeps a
// connection of its own to the server's socket, which the kernel closes when the server ends
// however it ends; takeChange() looks at it each frame (a poll of one descriptor, no wait).
#pragma once

#include "platform/JackClientRegistry.h"
#include "platform/MidiPortWatcher.h"

#include <atomic>
#include <memory>
#include <string>

typedef struct _jack_client jack_client_t;

class JackPortWatcher final : public MidiPortWatcher, public JackClientHolder {
public:
    // The watcher's client is named "<clientName> watch" (JACK adds a number when it is taken).
    explicit JackPortWatcher(const std::string& clientName);
    ~JackPortWatcher() override;

    // Opens the watcher's client on the running server unless it has one there already; does
    // nothing while no server runs.
    void arm() override;
    bool takeChange() override;
    // Waits for three of the server's process cycles to begin (the watcher's client counts
    // them): the second of them began after the call, so every client has moved what it was
    // handed before it, and the third begins once that cycle has carried it to the readers.
    // Opens the watcher's client first when it has none.
    bool waitForDelivery(unsigned long long limitNs) override;

    // For tests: whether the watcher has a client on a running server.
    bool watching() const;
    // For tests: whether the watcher holds its connection to the server's socket.
    bool watchingServerSocket() const { return _serverSocket >= 0; }

private:
    void dropStaleClientLocked(const JackServerIdentity* live) override;
    void closeClientLocked();
    // Hands a client of a server that went away to the closing thread (JackClientRegistry.h).
    void retireClientLocked();
    // Main thread. Connects to the socket of the server `live` unless connected to it already.
    void connectServerSocket(const JackServerIdentity& live);
    void closeServerSocket();
    // Main thread, without waiting: true once the server of the connection has ended.
    bool serverSocketClosed();

    // JACK's notification thread: raise the flag (and note when), nothing else.
    void raiseChange();
    static void portRegistered(unsigned port, int registered, void* self);
    static void clientRegistered(const char* name, int registered, void* self);
    static void serverShutDown(int code, const char* reason, void* self);
    // JACK's process thread: counts the cycle, nothing else.
    static int processCycle(unsigned frames, void* self);

    std::string _clientName;
    jack_client_t* _client = nullptr; // under clientMutex
    JackServerIdentity _server;
    std::atomic<bool> _changed{false};
    std::atomic<unsigned long long> _cycles{0};
    // The connection to the server's socket, and the server it belongs to (main thread).
    int _serverSocket = -1;
    JackServerIdentity _socketServer;
};
