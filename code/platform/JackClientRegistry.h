// The JACK clients of this process and the server they belong to. libjack deletes every client
// a process still holds when a new client opens after its server stopped, which would leave ours
// dangling; so each holder of a JACK client (the MIDI back ends, the port watchers) registers
// here, and the first one that finds the server changed closes all stale clients under the
// registry's lock, before any new client is made. Lock order: the registry, then a holder's
// client lock.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Which JACK server instance a client talks to: its socket file, made anew by every server start.
struct JackServerIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const JackServerIdentity&) const = default;
};

// True when a JACK server answers on its socket (checked without starting one).
bool jackServerRunning();
// The default server's socket path (JACK_DEFAULT_SERVER, else "default").
std::string jackSocketPath();
// True (with its identity) when a JACK server answers on its socket.
bool jackServerIdentity(JackServerIdentity& identity);

class JackClientHolder {
public:
    virtual ~JackClientHolder() = default;
    // Closes the client unless it belongs to `live` (null: no server runs). Client lock held.
    virtual void dropStaleClientLocked(const JackServerIdentity* live) = 0;
    mutable std::mutex clientMutex; // guards the holder's library client
};

struct JackRegistry {
    std::mutex mutex;
    std::vector<JackClientHolder*> holders;
};

JackRegistry& jackRegistry();

// Registry lock held; `self`'s client lock (when self is not null) is held by the caller already.
void dropStaleJackClients(const JackServerIdentity* live, JackClientHolder* self);

// Closing a client of a server that went away can take long (libjack's requests to a dead
// server, an output's wait for the cycles that would send what it holds). So such clients are
// closed on a thread of their own, in the order given, and the main thread goes on to say what
// happened at once. `close` owns the client and closes it; it must touch nothing but the client.
// Any thread.
void retireJackClient(std::function<void()> close);
// Returns once every client retired so far is closed. Called before a new client is opened
// (libjack would delete a dead one still open) and before a holder goes. Any thread but the
// closing one; never while holding a lock that a retired client's close takes.
void waitForRetiredJackClients();
