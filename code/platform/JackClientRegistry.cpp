// The JACK clients of this process and the server they belong to.
#include "platform/JackClientRegistry.h"

#include "platform/RtMidiPort.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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
