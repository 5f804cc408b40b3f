// System MIDI back end on a JACK client of our own.
#include "platform/JackMidiPort.h"

#include "platform/JackClientRegistry.h"
#include "platform/JackMidiClient.h"
#include "platform/JackPortWatcher.h"

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <vector>

namespace {

constexpr const char* kJackGone = "the JACK server is not running";

// What the input and output back ends share: the client (null while its server is gone), the
// virtual port's name, the port chosen and the server the client belongs to.
//
// A JACK client dies with its server without a word to us that we could rely on, so each list,
// open and virtual port request first checks the server: none running fails with kJackGone (and
// closes the dead client); a server started again since the client was made gets a new client,
// with the virtual port registered again.
//
// Threads: the port operations run on the main thread; send() on the output's sender thread;
// readMessage() on the audio thread, which only tries the client lock.
template <class Base>
class JackMidiBackend : public Base, public JackClientHolder {
public:
    static constexpr JackMidiClient::Direction kDirection =
        std::is_same_v<Base, MidiInBackend> ? JackMidiClient::Direction::In : JackMidiClient::Direction::Out;

    JackMidiBackend(std::unique_ptr<JackMidiClient> client, std::string clientName, JackServerIdentity server)
        : _client(std::move(client)), _clientName(std::move(clientName)), _server(server)
    {
        std::lock_guard<std::mutex> lock(jackRegistry().mutex);
        jackRegistry().holders.push_back(this);
    }
    ~JackMidiBackend() override
    {
        waitForRetiredJackClients();
        std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
        auto& holders = jackRegistry().holders;
        holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
        std::lock_guard<std::mutex> lock(clientMutex);
        JackServerIdentity now;
        if (_client && !(jackServerIdentity(now) && now == _server))
            _client->markServerGone();
        _client.reset();
    }
    const char* apiName() const override { return "JACK"; }
    std::unique_ptr<MidiPortWatcher> makePortWatcher() override
    {
        return std::make_unique<JackPortWatcher>(_clientName);
    }
    std::vector<std::string> portNames(std::string& error) override
    {
        std::vector<std::string> names;
        std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!serverUp(error))
            return names;
        for (const std::string& name : _client->otherPorts())
            names.push_back(stripPortNumbers(name));
        return names;
    }
    bool openPort(unsigned index, const std::string& portName, std::string& error) override
    {
        std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!serverUp(error))
            return false;
        closeChosenLocked();
        const std::vector<std::string> names = _client->otherPorts();
        if (index >= names.size()) {
            error = "the port is no longer there";
            return false;
        }
        const bool madeForChoice = !_client->hasPort();
        if (madeForChoice && !_client->registerPort(portName, error))
            return false;
        if (!_client->connect(names[index], error)) {
            if (madeForChoice)
                _client->unregisterPort();
            return false;
        }
        _chosen = names[index];
        _portMadeForChoice = madeForChoice;
        return true;
    }
    bool openVirtualPort(const std::string& portName, std::string& error) override
    {
        std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!serverUp(error))
            return false;
        if (!_client->registerPort(portName, error))
            return false;
        _virtualName = portName;
        _portMadeForChoice = false; // a port there already serves as the virtual port from now on
        return true;
    }
    void closePort() override
    {
        std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
        std::lock_guard<std::mutex> lock(clientMutex);
        JackServerIdentity now;
        const bool running = jackServerIdentity(now);
        if (_client && !(running && now == _server)) {
            // Nothing to undo on a server that went: its clients go (ours with them).
            dropStaleJackClients(running ? &now : nullptr, this);
            return;
        }
        closeChosenLocked();
    }
    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        return _client && !_chosen.empty();
    }

protected:
    // Client lock held: undoes the choice (the port made for it goes, the virtual port stays).
    void closeChosenLocked()
    {
        if (_client && !_chosen.empty()) {
            if (_portMadeForChoice)
                _client->unregisterPort();
            else
                _client->disconnect(_chosen);
        }
        _chosen.clear();
        _portMadeForChoice = false;
    }
    // Registry and client locks held. True when the client can be used; closes the clients of a
    // server that went away and makes a new one for a server that came back.
    bool serverUp(std::string& error)
    {
        JackServerIdentity now;
        const bool running = jackServerIdentity(now);
        if (_client && running && now == _server)
            return true;
        dropStaleJackClients(running ? &now : nullptr, this);
        if (!running) {
            error = kJackGone;
            return false;
        }
        if (_client)
            return true; // made for this server already
        waitForRetiredJackClients();
        std::unique_ptr<JackMidiClient> fresh = JackMidiClient::open(_clientName, kDirection, error);
        if (!fresh)
            return false;
        _client = std::move(fresh);
        _server = now;
        return _virtualName.empty() || _client->registerPort(_virtualName, error);
    }
    void dropStaleClientLocked(const JackServerIdentity* live) override
    {
        if (!_client || (live && *live == _server))
            return;
        // Closing a dead server's client may wait on libjack: it is closed on the closing thread.
        _client->markServerGone();
        std::shared_ptr<JackMidiClient> dead(std::move(_client));
        retireJackClient([dead]() mutable { dead.reset(); });
        _chosen.clear();
        _portMadeForChoice = false;
    }

    std::unique_ptr<JackMidiClient> _client;
    std::string _clientName;
    std::string _virtualName;
    std::string _chosen; // full name of the port chosen and connected; empty when none
    bool _portMadeForChoice = false;
    JackServerIdentity _server;
};

class JackMidiInBackend final : public JackMidiBackend<MidiInBackend> {
public:
    using JackMidiBackend::JackMidiBackend;
    bool readMessage(std::vector<uint8_t>& bytes, double& deltaSeconds) override
    {
        std::unique_lock<std::mutex> lock(clientMutex, std::try_to_lock);
        if (!lock.owns_lock() || !_client)
            return false; // being replaced: the messages wait for the next block
        return _client->read(bytes, deltaSeconds);
    }
};

class JackMidiOutBackend final : public JackMidiBackend<MidiOutBackend> {
public:
    using JackMidiBackend::JackMidiBackend;
    bool send(const uint8_t* bytes, std::size_t size, std::string& error) override
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!_client) {
            error = kJackGone;
            return false;
        }
        return _client->write(bytes, size, error);
    }
};

template <class Backend>
std::unique_ptr<Backend> createJackBackend(const std::string& clientName, std::string& reason)
{
    // A dead server's clients go before a new one opens: libjack would delete them under us.
    waitForRetiredJackClients();
    JackServerIdentity server;
    {
        std::lock_guard<std::mutex> registryLock(jackRegistry().mutex);
        const bool running = jackServerIdentity(server);
        dropStaleJackClients(running ? &server : nullptr, nullptr);
        if (!running) {
            reason = kJackGone;
            return nullptr;
        }
    }
    waitForRetiredJackClients();
    std::unique_ptr<JackMidiClient> client = JackMidiClient::open(clientName, Backend::kDirection, reason);
    if (!client)
        return nullptr;
    return std::make_unique<Backend>(std::move(client), clientName, server);
}

} // namespace

std::unique_ptr<MidiInBackend> createJackMidiIn(const std::string& clientName, std::string& reason)
{
    return createJackBackend<JackMidiInBackend>(clientName, reason);
}

std::unique_ptr<MidiOutBackend> createJackMidiOut(const std::string& clientName, std::string& reason)
{
    return createJackBackend<JackMidiOutBackend>(clientName, reason);
}
