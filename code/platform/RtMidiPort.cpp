// System MIDI back end over RtMidi 5 (ALSA, then JACK).
#include "platform/RtMidiPort.h"

#include "platform/AlsaPortWatcher.h"
#include "platform/JackClientRegistry.h"
#include "platform/JackPortWatcher.h"
#include "platform/LibraryLog.h"

#include <rtmidi/RtMidi.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

namespace {

constexpr unsigned kInputQueueLimit = 1024;

// Error callback target: the library reports here instead of throwing once a client exists.
// Errors are failures; warnings (e.g. "no ports available") are kept apart, since some of the
// library's refusals (a port number that no longer exists) come as warnings only.
struct ErrorSink {
    std::string last;
    std::string warning;
    static void callback(RtMidiError::Type type, const std::string& text, void* user)
    {
        auto* sink = static_cast<ErrorSink*>(user);
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
            sink->warning = text;
        else
            sink->last = text;
    }
    // Returns true when no error was reported since the last take; moves the text into error.
    bool take(std::string& error)
    {
        warning.clear();
        if (last.empty())
            return true;
        error = std::move(last);
        last.clear();
        return false;
    }
    // As take, but a warning counts as a failure too.
    bool takeStrict(std::string& error)
    {
        std::string warned = std::move(warning);
        if (!take(error))
            return false;
        if (warned.empty())
            return true;
        error = std::move(warned);
        return false;
    }
};

const char* apiLabel(RtMidi::Api api)
{
    switch (api) {
    case RtMidi::LINUX_ALSA: return "ALSA";
    case RtMidi::UNIX_JACK: return "JACK";
    default: return "RtMidi";
    }
}

// Runs f, turning any exception into false with its text.
template <typename F>
bool guarded(F&& f, std::string& error)
{
    try {
        f();
        return true;
    } catch (const RtMidiError& e) {
        error = e.getMessage();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown MIDI library error";
    }
    return false;
}

constexpr const char* kJackGone = "the JACK server is not running";

// Makes a library client for one API (the library's start-up text goes to the log).
template <typename Client>
std::unique_ptr<Client> makeClient(RtMidi::Api api, const std::string& clientName);

template <>
std::unique_ptr<RtMidiIn> makeClient<RtMidiIn>(RtMidi::Api api, const std::string& clientName)
{
    StandardErrorToLog toLog("RtMidi");
    auto in = std::make_unique<RtMidiIn>(api, clientName, kInputQueueLimit);
    in->ignoreTypes(true, false, true); // sysex ignored, timing kept, active sensing ignored
    return in;
}

template <>
std::unique_ptr<RtMidiOut> makeClient<RtMidiOut>(RtMidi::Api api, const std::string& clientName)
{
    StandardErrorToLog toLog("RtMidi");
    return std::make_unique<RtMidiOut>(api, clientName);
}

// What the input and output back ends share: the library client, its error sink, the virtual
// port's name and, on JACK, the server the client belongs to.
//
// A JACK client dies with its server and the library does not notice: its port list still
// shows the dead server's ports and opening one seems to work. So each list, open and virtual
// port request first checks the server: none running fails with kJackGone (and closes the dead
// client); a server started again since the client was made gets a new client, with the
// virtual port registered again. ALSA clients live as long as the sequencer and are used as
// they are.
//
// Threads: the port operations run on the main thread; send() on the output's sender thread;
// readMessage() on the audio thread, which only tries the client lock.
template <class Base, typename Client>
class RtMidiBackend : public Base, public JackClientHolder {
public:
    RtMidiBackend(std::unique_ptr<Client> client, std::string clientName)
        : _client(std::move(client)), _clientName(std::move(clientName)), _api(_client->getCurrentApi())
    {
        _client->setErrorCallback(&ErrorSink::callback, &_errors);
        if (_api == RtMidi::UNIX_JACK) {
            jackServerIdentity(_server);
            std::lock_guard<std::mutex> lock(jackRegistry().mutex);
            jackRegistry().holders.push_back(this);
        }
    }
    ~RtMidiBackend() override
    {
        std::unique_lock<std::mutex> registryLock;
        if (_api == RtMidi::UNIX_JACK) {
            waitForRetiredJackClients();
            registryLock = std::unique_lock<std::mutex>(jackRegistry().mutex);
            auto& holders = jackRegistry().holders;
            holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
        }
        std::lock_guard<std::mutex> lock(clientMutex);
        std::string ignored;
        if (_client)
            guarded([&] { _client->closePort(); }, ignored);
        _client.reset();
    }
    const char* apiName() const override { return apiLabel(_api); }
    std::unique_ptr<MidiPortWatcher> makePortWatcher() override
    {
        if (_api == RtMidi::UNIX_JACK)
            return std::make_unique<JackPortWatcher>(_clientName);
        if (_api == RtMidi::LINUX_ALSA)
            return std::make_unique<AlsaPortWatcher>(_clientName);
        return nullptr;
    }
    std::vector<std::string> portNames(std::string& error) override
    {
        std::vector<std::string> names;
        std::unique_lock<std::mutex> registryLock = lockRegistry();
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!serverUp(error))
            return names;
        const bool ok = guarded([&] {
            const unsigned count = _client->getPortCount();
            for (unsigned i = 0; i < count; ++i)
                names.push_back(stripPortNumbers(_client->getPortName(i)));
        }, error);
        if (!ok || !_errors.take(error))
            names.clear();
        return names;
    }
    bool openPort(unsigned index, const std::string& portName, std::string& error) override
    {
        std::unique_lock<std::mutex> registryLock = lockRegistry();
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!serverUp(error))
            return false;
        std::string stale;
        _errors.take(stale);
        // A port number past the end (the port vanished) is only a warning to the library,
        // which then marks the port open: it fails here.
        if (!guarded([&] { _client->openPort(index, portName); }, error) || !_errors.takeStrict(error)) {
            std::string ignored;
            guarded([&] { _client->closePort(); }, ignored);
            reregisterVirtualPort();
            return false;
        }
        return true;
    }
    bool openVirtualPort(const std::string& portName, std::string& error) override
    {
        std::unique_lock<std::mutex> registryLock = lockRegistry();
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!serverUp(error))
            return false;
        if (!guarded([&] { _client->openVirtualPort(portName); }, error) || !_errors.take(error))
            return false;
        _virtualName = portName;
        return true;
    }
    // The library's JACK back end keeps one port per client: openPort connects the virtual port,
    // when there is one, to the chosen port, and closePort unregisters it, virtual or not.
    // Closing the chosen port must leave the virtual port to the programs that read or feed it,
    // so nothing is closed while only the virtual port exists, and after a close the virtual
    // port is registered again under its name (programs connected to it then connect anew).
    // ALSA keeps the virtual port on a close, and registering it again there does nothing.
    void closePort() override
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        std::string ignored;
        if (!_client || !_client->isPortOpen())
            return;
        guarded([&] { _client->closePort(); }, ignored);
        reregisterVirtualPort();
    }
    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        return _client && _client->isPortOpen();
    }

protected:
    std::unique_lock<std::mutex> lockRegistry()
    {
        if (_api != RtMidi::UNIX_JACK)
            return {};
        return std::unique_lock<std::mutex>(jackRegistry().mutex);
    }
    // Registry and client locks held. True when the client can be used; on JACK, closes the
    // clients of a server that went away and makes a new one for a server that came back.
    bool serverUp(std::string& error)
    {
        if (_api != RtMidi::UNIX_JACK)
            return true;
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
            return true; // another back end made the first new client; this one was current
        waitForRetiredJackClients();
        std::unique_ptr<Client> fresh;
        if (!guarded([&] { fresh = makeClient<Client>(_api, _clientName); }, error))
            return false;
        _client = std::move(fresh);
        _client->setErrorCallback(&ErrorSink::callback, &_errors);
        _server = now;
        _errors = ErrorSink{};
        if (!_virtualName.empty() &&
            (!guarded([&] { _client->openVirtualPort(_virtualName); }, error) || !_errors.take(error)))
            return false;
        return true;
    }
    void dropStaleClientLocked(const JackServerIdentity* live) override
    {
        if (!_client || (live && *live == _server))
            return;
        // The server is gone: closing only frees ours, but the library's output waits up to a
        // second for a process cycle first, so it is closed on the closing thread. From now on
        // the library's complaints go nowhere: this back end may be gone before they come.
        _client->setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
        std::shared_ptr<Client> dead(std::move(_client));
        retireJackClient([dead]() mutable {
            std::string ignored;
            guarded([&] { dead.reset(); }, ignored);
        });
        _errors = ErrorSink{};
    }
    void reregisterVirtualPort()
    {
        std::string ignored;
        if (!_virtualName.empty())
            guarded([&] { _client->openVirtualPort(_virtualName); }, ignored);
        _errors.take(ignored);
    }

    std::unique_ptr<Client> _client; // null while a JACK server is gone
    ErrorSink _errors;
    std::string _clientName;
    std::string _virtualName;
    RtMidi::Api _api;
    JackServerIdentity _server;
};

class RtMidiInBackend final : public RtMidiBackend<MidiInBackend, RtMidiIn> {
public:
    using RtMidiBackend::RtMidiBackend;
    bool readMessage(std::vector<uint8_t>& bytes, double& deltaSeconds) override
    {
        std::unique_lock<std::mutex> lock(clientMutex, std::try_to_lock);
        if (!lock.owns_lock() || !_client)
            return false; // being replaced: the messages wait for the next block
        std::vector<unsigned char>& raw = bytes;
        std::string ignored;
        double delta = 0.0;
        if (!guarded([&] { delta = _client->getMessage(&raw); }, ignored))
            return false;
        deltaSeconds = delta;
        return !bytes.empty();
    }
};

class RtMidiOutBackend final : public RtMidiBackend<MidiOutBackend, RtMidiOut> {
public:
    using RtMidiBackend::RtMidiBackend;
    bool send(const uint8_t* bytes, std::size_t size, std::string& error) override
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!_client) {
            error = kJackGone;
            return false;
        }
        return guarded([&] { _client->sendMessage(bytes, size); }, error) && _errors.take(error);
    }
};

template <typename Client, typename Make>
std::unique_ptr<Client> tryCreate(RtMidi::Api api, const char* label, Make&& make, std::string& reason)
{
    std::unique_ptr<Client> client;
    std::string error;
    if (guarded([&] { client = make(api); }, error))
        return client;
    if (!reason.empty())
        reason += "; ";
    reason += std::string(label) + ": " + error;
    return nullptr;
}

template <typename Client, typename Make>
std::unique_ptr<Client> createClient(MidiSystemApi which, Make&& make, std::string& reason)
{
    reason.clear();
    if (which == MidiSystemApi::AlsaThenJack) {
        if (auto c = tryCreate<Client>(RtMidi::LINUX_ALSA, "ALSA", make, reason))
            return c;
    }
    if (!jackServerRunning()) {
        if (!reason.empty())
            reason += "; ";
        reason += "JACK: no server running";
        return nullptr;
    }
    waitForRetiredJackClients(); // a dead server's clients go before a new one opens
    return tryCreate<Client>(RtMidi::UNIX_JACK, "JACK", make, reason);
}

} // namespace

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

std::unique_ptr<MidiInBackend> createRtMidiIn(const std::string& clientName, MidiSystemApi api, std::string& reason)
{
    auto make = [&](RtMidi::Api a) { return makeClient<RtMidiIn>(a, clientName); };
    std::unique_ptr<RtMidiIn> in = createClient<RtMidiIn>(api, make, reason);
    if (!in)
        return nullptr;
    std::unique_ptr<MidiInBackend> backend;
    std::string error;
    if (!guarded([&] { backend = std::make_unique<RtMidiInBackend>(std::move(in), clientName); }, error)) {
        reason = error;
        return nullptr;
    }
    return backend;
}

std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, MidiSystemApi api, std::string& reason)
{
    auto make = [&](RtMidi::Api a) { return makeClient<RtMidiOut>(a, clientName); };
    std::unique_ptr<RtMidiOut> out = createClient<RtMidiOut>(api, make, reason);
    if (!out)
        return nullptr;
    std::unique_ptr<MidiOutBackend> backend;
    std::string error;
    if (!guarded([&] { backend = std::make_unique<RtMidiOutBackend>(std::move(out), clientName); }, error)) {
        reason = error;
        return nullptr;
    }
    return backend;
}

std::unique_ptr<MidiInBackend> createRtMidiIn(const std::string& clientName, std::string& reason)
{
    return createRtMidiIn(clientName, MidiSystemApi::AlsaThenJack, reason);
}

std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, std::string& reason)
{
    return createRtMidiOut(clientName, MidiSystemApi::AlsaThenJack, reason);
}
