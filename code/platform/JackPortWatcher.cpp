// Watches a JACK server for ports and clients that go away.
#include "platform/JackPortWatcher.h"

#include <jack/jack.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
    closeServerSocket();
}

void JackPortWatcher::arm()
{
    std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
    std::lock_guard<std::mutex> lock(clientMutex);
    JackServerIdentity now;
    if (!jackServerIdentity(now)) {
        retireClientLocked(); // its server is gone: close it before anyone opens a new client
        closeServerSocket();
        return;
    }
    connectServerSocket(now);
    if (_client && now == _server)
        return;
    // A server that came back: every client of the old one goes first (see JackClientRegistry.h).
    dropStaleJackClients(&now, this);
    waitForRetiredJackClients();
    // libjack's handshake binds a socket named after the client alone ("/dev/shm/jack_<client>_
    // <uid>_0"), whatever the server: a client of the same name opening on another server at that
    // moment makes the open fail at once (JackServerFailed). The next try finds the name free.
    jack_status_t status{};
    jack_client_t* client = nullptr;
    for (int attempt = 0; attempt < 3 && !client; ++attempt)
        client = jack_client_open(_clientName.c_str(), JackNoStartServer, &status);
    if (!client) {
        // The server's end is still seen through the socket; ports that go are found by the next
        // list (Refresh), and the next port opened tries again.
        std::printf("JACK: the MIDI port watcher could not join the server (status 0x%x); the server's end is "
                    "still watched\n",
                    unsigned(status));
        std::fflush(stdout);
        return;
    }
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
    if (serverSocketClosed())
        raiseChange();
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

void JackPortWatcher::connectServerSocket(const JackServerIdentity& live)
{
    if (_serverSocket >= 0 && _socketServer == live)
        return;
    closeServerSocket();
    const std::string path = jackSocketPath();
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path)
        return;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // The server takes a connection that asks nothing as a check that it runs, and keeps it
    // until either side goes. Connected to the server `live` only: a new one may have started.
    struct stat st {};
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || stat(path.c_str(), &st) != 0 ||
        !(JackServerIdentity{st.st_dev, st.st_ino} == live)) {
        close(fd);
        return;
    }
    _serverSocket = fd;
    _socketServer = live;
}

void JackPortWatcher::closeServerSocket()
{
    if (_serverSocket < 0)
        return;
    close(_serverSocket);
    _serverSocket = -1;
}

bool JackPortWatcher::serverSocketClosed()
{
    if (_serverSocket < 0)
        return false;
    // The server writes nothing on a connection that asked nothing: anything to read is its end.
    pollfd p{_serverSocket, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    closeServerSocket();
    return true;
}
