// The JACK clients of this process and the server they belong to.
#include "platform/JackClientRegistry.h"

#include "platform/RtMidiPort.h"

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <thread>

std::string jackSocketPath()
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    return std::string("/dev/shm/jack_") + (server && *server ? server : "default") + "_" +
           std::to_string(static_cast<unsigned>(getuid())) + "_0";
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
