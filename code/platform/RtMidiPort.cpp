// System MIDI back ends: ALSA over RtMidi 5, then JACK on a client of our own.
#include "platform/RtMidiPort.h"

#include "platform/AlsaPortWatcher.h"
#include "platform/JackMidiPort.h"
#include "platform/LibraryLog.h"

#include <rtmidi/RtMidi.h>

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

// Makes an ALSA library client (the library's start-up text goes to the log).
template <typename Client>
std::unique_ptr<Client> makeClient(const std::string& clientName);

template <>
std::unique_ptr<RtMidiIn> makeClient<RtMidiIn>(const std::string& clientName)
{
    StandardErrorToLog toLog("RtMidi");
    auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName, kInputQueueLimit);
    in->ignoreTypes(true, false, true); // sysex ignored, timing kept, active sensing ignored
    return in;
}

template <>
std::unique_ptr<RtMidiOut> makeClient<RtMidiOut>(const std::string& clientName)
{
    StandardErrorToLog toLog("RtMidi");
    return std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName);
}

// What the input and output back ends share: the library client, its error sink and the virtual
// port's name. ALSA clients live as long as the sequencer and are used as they are.
//
// Threads: the port operations run on the main thread; send() on the output's sender thread;
// readMessage() on the audio thread, which only tries the client lock.
template <class Base, typename Client>
class RtMidiBackend : public Base {
public:
    RtMidiBackend(std::unique_ptr<Client> client, std::string clientName)
        : _client(std::move(client)), _clientName(std::move(clientName))
    {
        _client->setErrorCallback(&ErrorSink::callback, &_errors);
    }
    ~RtMidiBackend() override
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        std::string ignored;
        guarded([&] { _client->closePort(); }, ignored);
        _client.reset();
    }
    const char* apiName() const override { return "ALSA"; }
    std::unique_ptr<MidiPortWatcher> makePortWatcher() override
    {
        return std::make_unique<AlsaPortWatcher>(_clientName);
    }
    std::vector<std::string> portNames(std::string& error) override
    {
        std::vector<std::string> names;
        std::lock_guard<std::mutex> lock(clientMutex);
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
        std::lock_guard<std::mutex> lock(clientMutex);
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
        std::lock_guard<std::mutex> lock(clientMutex);
        if (!guarded([&] { _client->openVirtualPort(portName); }, error) || !_errors.take(error))
            return false;
        _virtualName = portName;
        return true;
    }
    // The sequencer keeps the virtual port on a close; registering it again there does nothing.
    void closePort() override
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        std::string ignored;
        if (!_client->isPortOpen())
            return;
        guarded([&] { _client->closePort(); }, ignored);
        reregisterVirtualPort();
    }
    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(clientMutex);
        return _client->isPortOpen();
    }

protected:
    void reregisterVirtualPort()
    {
        std::string ignored;
        if (!_virtualName.empty())
            guarded([&] { _client->openVirtualPort(_virtualName); }, ignored);
        _errors.take(ignored);
    }

    mutable std::mutex clientMutex;
    std::unique_ptr<Client> _client;
    ErrorSink _errors;
    std::string _clientName;
    std::string _virtualName;
};

class RtMidiInBackend final : public RtMidiBackend<MidiInBackend, RtMidiIn> {
public:
    using RtMidiBackend::RtMidiBackend;
    bool readMessage(std::vector<uint8_t>& bytes, double& deltaSeconds) override
    {
        std::unique_lock<std::mutex> lock(clientMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false; // a port change is under way: the messages wait for the next block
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
        return guarded([&] { _client->sendMessage(bytes, size); }, error) && _errors.take(error);
    }
};

// Adds "<label>: <error>" to reason, after a "; " when it holds one already.
void addReason(std::string& reason, const char* label, const std::string& error)
{
    if (!reason.empty())
        reason += "; ";
    reason += std::string(label) + ": " + error;
}

// The ALSA back end (RtMidi) where asked for and it works, else our own JACK client where a
// server runs; null with each one's reason on one line.
template <class Backend, class AlsaBackend, typename Client, typename MakeJack>
std::unique_ptr<Backend> createSystem(const std::string& clientName, MidiSystemApi which, MakeJack&& makeJack,
                                      std::string& reason)
{
    reason.clear();
    std::string error;
    if (which == MidiSystemApi::AlsaThenJack) {
        std::unique_ptr<Backend> backend;
        if (guarded([&] { backend = std::make_unique<AlsaBackend>(makeClient<Client>(clientName), clientName); },
                    error))
            return backend;
        addReason(reason, "ALSA", error);
    }
    if (!jackServerRunning()) {
        addReason(reason, "JACK", "no server running");
        return nullptr;
    }
    if (std::unique_ptr<Backend> backend = makeJack(clientName, error))
        return backend;
    addReason(reason, "JACK", error);
    return nullptr;
}

} // namespace

std::unique_ptr<MidiInBackend> createRtMidiIn(const std::string& clientName, MidiSystemApi api, std::string& reason)
{
    return createSystem<MidiInBackend, RtMidiInBackend, RtMidiIn>(clientName, api, &createJackMidiIn, reason);
}

std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, MidiSystemApi api, std::string& reason)
{
    return createSystem<MidiOutBackend, RtMidiOutBackend, RtMidiOut>(clientName, api, &createJackMidiOut, reason);
}

std::unique_ptr<MidiInBackend> createRtMidiIn(const std::string& clientName, std::string& reason)
{
    return createRtMidiIn(clientName, MidiSystemApi::AlsaThenJack, reason);
}

std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, std::string& reason)
{
    return createRtMidiOut(clientName, MidiSystemApi::AlsaThenJack, reason);
}
