// Watches a JACK server for ports and clients that go away and for the server shutting down,
// through a JACK client of its own (no ports). See MidiPortWatcher.h.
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

private:
    void dropStaleClientLocked(const JackServerIdentity* live) override;
    void closeClientLocked();
    // Hands a client of a server that went away to the closing thread (JackClientRegistry.h).
    void retireClientLocked();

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
};
