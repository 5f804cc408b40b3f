// Test helper: a JACK client that wakes a ChangeWait at every process cycle of the server. What
// JACK carries (ports, connections, the messages of other clients) changes from one cycle to the
// next, so a wait for a JACK state is woken by the cycles, never by a timer.
#pragma once

#include "JackTestServer.h"
#include "support/ChangeWait.h"

#include <jack/jack.h>

#include <chrono>

class JackCycleWatch {
public:
    explicit JackCycleWatch(ChangeWait& changes) : _changes(changes)
    {
        jack_status_t status{};
        _client = jack_client_open(jackTestClientName("cycle-watch").c_str(), JackNoStartServer, &status);
        if (_client && (jack_set_process_callback(_client, &JackCycleWatch::process, this) != 0 ||
                        jack_activate(_client) != 0)) {
            jack_client_close(_client);
            _client = nullptr;
        }
    }
    ~JackCycleWatch()
    {
        if (_client) {
            jack_deactivate(_client);
            jack_client_close(_client);
        }
    }
    JackCycleWatch(const JackCycleWatch&) = delete;
    JackCycleWatch& operator=(const JackCycleWatch&) = delete;

    // False when the server refused the client: the waits then end only at their limit.
    bool running() const { return _client != nullptr; }

private:
    static int process(jack_nframes_t, void* arg)
    {
        static_cast<JackCycleWatch*>(arg)->_changes.poke();
        return 0;
    }

    ChangeWait& _changes;
    jack_client_t* _client = nullptr;
};

// Calls `send`, then asks `heard` at each of the server's cycles until it holds, calling `send`
// again every ten cycles (a JACK connection takes effect a cycle or more after it is made, and a
// message sent before may go nowhere); gives up after twenty seconds.
template <typename Send, typename Heard>
bool sendAtCyclesUntilHeard(Send send, Heard heard)
{
    ChangeWait cycles;
    const JackCycleWatch watch(cycles);
    int wakes = 0;
    return cycles.until(std::chrono::seconds(20), [&] {
        if (wakes++ % 10 == 0)
            send();
        return heard();
    });
}
