// Test helper: a private JACK server ("jackd -d dummy") for MIDI tests through real ports.
//
// The server gets a name that no other process on the machine uses (the same for every server
// this process starts, see JackTestServer.cpp) and JACK_DEFAULT_SERVER points the clients at it
// (programs started by the test inherit it): two runs of the suite at once, or a musician's own
// server, do not meet it. Within one process its servers follow each other. Every wait is
// bounded; the destructor stops the server (SIGTERM, then SIGKILL) and reaps it.
//
// What a server leaves: jackd keeps its shared memory, its socket and its clients' semaphores in
// /dev/shm (compiled in: TMPDIR and JACK_TMPDIR change nothing) and removes them when it stops
// in order. A server that was killed leaves them all, 100 MB and more; so the destructor of one
// that did not end in order starts a server of the same name, which takes the dead one's
// entries back, and stops that one in order; the semaphores of the dead server's clients, which
// no server knows any more, are removed by name. JACK's own "jack-shm-registry" stays.
#pragma once

#include "support/ChildProcess.h"

#include <string>

// A JACK client name for a test's helper client whose name nothing reads (a probe, a cycle
// watch): `base` with this process's id. libjack's handshake binds a socket named after the
// client alone, whatever the server, so clients of one name opening at the same moment in two
// processes (two runs of the suite) can fail or hang each other.
std::string jackTestClientName(const std::string& base);

class JackTestServer {
public:
    JackTestServer();
    ~JackTestServer();
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    // True when the server runs; otherwise why() says what failed.
    bool running() const { return _running; }
    const std::string& why() const { return _why; }
    // Kills the server at once (SIGKILL, as a crash would end it) and waits until it is gone.
    void kill();
    // The server's name (what JACK_DEFAULT_SERVER says while it lives): give it to a program
    // started with an environment of its own.
    const std::string& name() const { return _name; }

private:
    // After the server has gone: what it left in /dev/shm is removed (see above).
    void removeLeftovers();

    std::string _name;
    bool _endedInOrder = true;
    ChildProcess _server;
    bool _running = false;
    std::string _why;
    std::string _previousServer;
    bool _hadPreviousServer = false;
    int _log = -1; // jackd's output, for why()
};
