// Test helper: a private JACK server ("jackd -d dummy") for MIDI tests through real ports.
//
// The server gets a name unique to this process and JACK_DEFAULT_SERVER points the clients at it.
// Every wait is bounded; the destructor stops the server (SIGTERM, then SIGKILL) and reaps it.
#pragma once

#include <string>
#include <sys/types.h>

class JackTestServer {
public:
    JackTestServer();
    ~JackTestServer();
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    // True when the server runs; otherwise why() says what failed.
    bool running() const { return _running; }
    const std::string& why() const { return _why; }

private:
    pid_t _pid = -1;
    bool _running = false;
    std::string _why;
    std::string _previousServer;
    bool _hadPreviousServer = false;
};
