// Test helper: a private JACK server.
#include "JackTestServer.h"

#include "platform/RtMidiPort.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

JackTestServer::JackTestServer()
{
    if (const char* prev = std::getenv("JACK_DEFAULT_SERVER")) {
        _hadPreviousServer = true;
        _previousServer = prev;
    }
    const std::string name = "tessaro_test_" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

    ChildSpec spec;
    spec.argv = {"jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"};
    if (!_server.start(spec)) {
        _why = "jackd could not be started (is jackd2 installed?): " + _server.why();
        return;
    }
    // A busy machine may take seconds to bring a server up; the wait ends as soon as it answers.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (jackServerRunning()) {
            _running = true;
            return;
        }
        if (_server.exited()) {
            _why = "jackd exited at start-up";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _why = "jackd did not come up within 30 s";
}

JackTestServer::~JackTestServer()
{
    _server.stop();
    if (_hadPreviousServer)
        setenv("JACK_DEFAULT_SERVER", _previousServer.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}
