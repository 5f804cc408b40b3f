// The JACK clients of this process and the server they belong to.
#include "platform/JackClientRegistry.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

std::string jackSocketPath()
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    return std::string("/dev/shm/jack_") + (server && *server ? server : "default") + "_" +
           std::to_string(static_cast<unsigned>(getuid())) + "_0";
}

bool jackServerRunning()
{
    const std::string path = jackSocketPath();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    const bool live = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    close(fd);
    return live; // a socket left behind by a crashed server refuses the connection
}

bool jackServerIdentity(JackServerIdentity& identity)
{
    struct stat st {};
    if (!jackServerRunning() || stat(jackSocketPath().c_str(), &st) != 0)
        return false;
    identity = {st.st_dev, st.st_ino};
    return true;
}

JackRegistry& jackRegistry()
{
    static JackRegistry registry;
    return registry;
}

void dropStaleJackClients(const JackServerIdentity* live, JackClientHolder* self)
{
    for (JackClientHolder* holder : jackRegistry().holders) {
        if (holder == self) {
            holder->dropStaleClientLocked(live);
        } else {
            std::lock_guard<std::mutex> lock(holder->clientMutex);
            holder->dropStaleClientLocked(live);
        }
    }
}

namespace {

// One closing thread, started at the first retirement. Neither it nor its thread is ever
// destroyed: a holder may go at any point of the process's exit and still asks it to wait.
class ClientRetirement {
public:
    void add(std::function<void()> close)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _queue.push_back(std::move(close));
            if (!_thread.joinable())
                _thread = std::thread([this] { run(); });
        }
        _changed.notify_all();
    }
    void waitUntilEmpty()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [&] { return _queue.empty() && !_closing; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _changed.wait(lock, [&] { return !_queue.empty(); });
            std::function<void()> close = std::move(_queue.front());
            _queue.pop_front();
            _closing = true;
            lock.unlock();
            close();
            close = nullptr; // whatever the closure still held goes here, not under the lock
            lock.lock();
            _closing = false;
            _changed.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _queue;
    bool _closing = false;
    std::thread _thread;
};

ClientRetirement& retirement()
{
    static ClientRetirement* r = new ClientRetirement;
    return *r;
}

} // namespace

void retireJackClient(std::function<void()> close)
{
    retirement().add(std::move(close));
}

void waitForRetiredJackClients()
{
    retirement().waitUntilEmpty();
}
