// Watches a JACK server for ports and clients that go away.
#include "platform/JackPortWatcher.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <thread>

JackPortWatcher::JackPortWatcher(const std::string& clientName) : _clientName(clientName + " watch")
{
    std::lock_guard<std::mutex> lock(jackRegistry().mutex);
    jackRegistry().holders.push_back(this);
}

JackPortWatcher::~JackPortWatcher()
{
    // A client of ours being closed elsewhere may still call back into this watcher.
    waitForRetiredJackClients();
    std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
    auto& holders = jackRegistry().holders;
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    std::lock_guard<std::mutex> lock(clientMutex);
    closeClientLocked();
}

void JackPortWatcher::arm()
{
    std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
    std::lock_guard<std::mutex> lock(clientMutex);
    JackServerIdentity now;
    if (!jackServerIdentity(now)) {
        retireClientLocked(); // its server is gone: close it before anyone opens a new client
        return;
    }
    if (_client && now == _server)
        return;
    // A server that came back: every client of the old one goes first (see JackClientRegistry.h).
    dropStaleJackClients(&now, this);
    waitForRetiredJackClients();
    jack_status_t status{};
    jack_client_t* client = jack_client_open(_clientName.c_str(), JackNoStartServer, &status);
    if (!client)
        return; // nothing watched; a port list or a later open still finds out
    jack_set_port_registration_callback(
        client, [](jack_port_id_t port, int registered, void* self) { portRegistered(port, registered, self); }, this);
    jack_set_client_registration_callback(client, &JackPortWatcher::clientRegistered, this);
    jack_set_process_callback(
        client, [](jack_nframes_t frames, void* self) { return processCycle(frames, self); }, this);
    jack_on_info_shutdown(
        client, [](jack_status_t code, const char* reason, void* self) { serverShutDown(int(code), reason, self); },
        this);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        return;
    }
    _client = client;
    _server = now;
}

bool JackPortWatcher::takeChange()
{
    if (!_changed.exchange(false, std::memory_order_acq_rel))
        return false;
    takeChangeTime();
    return true;
}

void JackPortWatcher::raiseChange()
{
    noteChangeTime();
    _changed.store(true, std::memory_order_release);
}

bool JackPortWatcher::waitForDelivery(unsigned long long limitNs)
{
    const unsigned long long end = hostNanoseconds() + limitNs;
    arm();
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!_client)
            return false;
    }
    const unsigned long long from = _cycles.load(std::memory_order_acquire);
    // The cycles run on JACK's thread, which must not be made to wake anyone: looked at every
    // millisecond, and only while something sent waits to go out.
    while (_cycles.load(std::memory_order_acquire) < from + 3) {
        if (hostNanoseconds() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int JackPortWatcher::processCycle(unsigned, void* self)
{
    static_cast<JackPortWatcher*>(self)->_cycles.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

bool JackPortWatcher::watching() const
{
    std::lock_guard<std::mutex> lock(clientMutex);
    JackServerIdentity now;
    return _client && jackServerIdentity(now) && now == _server;
}

void JackPortWatcher::dropStaleClientLocked(const JackServerIdentity* live)
{
    if (_client && !(live && *live == _server))
        retireClientLocked();
}

void JackPortWatcher::retireClientLocked()
{
    if (!_client)
        return;
    jack_client_t* client = _client;
    _client = nullptr;
    retireJackClient([client] { jack_client_close(client); });
}

void JackPortWatcher::closeClientLocked()
{
    if (!_client)
        return;
    // On a dead server this only frees ours; the callbacks stop with it.
    jack_client_close(_client);
    _client = nullptr;
}

void JackPortWatcher::portRegistered(unsigned, int registered, void* self)
{
    if (!registered)
        static_cast<JackPortWatcher*>(self)->raiseChange();
}

void JackPortWatcher::clientRegistered(const char*, int registered, void* self)
{
    if (!registered)
        static_cast<JackPortWatcher*>(self)->raiseChange();
}

void JackPortWatcher::serverShutDown(int, const char*, void* self)
{
    static_cast<JackPortWatcher*>(self)->raiseChange();
}
