// System MIDI back end over RtMidi 5 (ALSA, then JACK).
#include "platform/RtMidiPort.h"

#include <rtmidi/RtMidi.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

constexpr unsigned kInputQueueLimit = 1024;

// Error callback target: the library reports here instead of throwing once a client exists.
struct ErrorSink {
    std::string last;
    static void callback(RtMidiError::Type type, const std::string& text, void* user)
    {
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
            return; // warnings (e.g. "no ports available") are not failures
        static_cast<ErrorSink*>(user)->last = text;
    }
    // Returns true when no error was reported since the last take; moves the text into error.
    bool take(std::string& error)
    {
        if (last.empty())
            return true;
        error = std::move(last);
        last.clear();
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

template <typename Client>
std::vector<std::string> listPorts(Client& client, ErrorSink& sink, std::string& error)
{
    std::vector<std::string> names;
    const bool ok = guarded([&] {
        const unsigned count = client.getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(stripPortNumbers(client.getPortName(i)));
    }, error);
    if (!ok || !sink.take(error))
        names.clear();
    return names;
}

// The library's JACK back end keeps one port per client: openPort connects the virtual port,
// when there is one, to the chosen port, and closePort unregisters it, virtual or not. Closing
// the chosen port must leave the virtual port to the programs that read or feed it, so nothing is
// closed while only the virtual port exists, and after a close the virtual port is registered
// again under its name (programs connected to it then connect anew). ALSA keeps the virtual port
// on a close, and registering it again there does nothing.
template <typename Client>
void closeChosenPort(Client& client, const std::string& virtualName, ErrorSink& errors)
{
    std::string ignored;
    if (!client.isPortOpen())
        return;
    guarded([&] { client.closePort(); }, ignored);
    if (!virtualName.empty())
        guarded([&] { client.openVirtualPort(virtualName); }, ignored);
    errors.take(ignored);
}

class RtMidiInBackend final : public MidiInBackend {
public:
    explicit RtMidiInBackend(std::unique_ptr<RtMidiIn> in) : _in(std::move(in))
    {
        _in->setErrorCallback(&ErrorSink::callback, &_errors);
        _in->ignoreTypes(true, false, true); // sysex ignored, timing kept, active sensing ignored
    }
    ~RtMidiInBackend() override
    {
        std::string ignored;
        guarded([&] { _in->closePort(); }, ignored);
    }
    const char* apiName() const override { return apiLabel(_in->getCurrentApi()); }
    std::vector<std::string> portNames(std::string& error) override { return listPorts(*_in, _errors, error); }
    bool openPort(unsigned index, const std::string& portName, std::string& error) override
    {
        return guarded([&] { _in->openPort(index, portName); }, error) && _errors.take(error);
    }
    bool openVirtualPort(const std::string& portName, std::string& error) override
    {
        if (!guarded([&] { _in->openVirtualPort(portName); }, error) || !_errors.take(error))
            return false;
        _virtualName = portName;
        return true;
    }
    void closePort() override { closeChosenPort(*_in, _virtualName, _errors); }
    bool isPortOpen() const override { return _in->isPortOpen(); }
    bool readMessage(std::vector<uint8_t>& bytes, double& deltaSeconds) override
    {
        std::vector<unsigned char>& raw = bytes;
        std::string ignored;
        double delta = 0.0;
        if (!guarded([&] { delta = _in->getMessage(&raw); }, ignored))
            return false;
        deltaSeconds = delta;
        return !bytes.empty();
    }

private:
    std::unique_ptr<RtMidiIn> _in;
    ErrorSink _errors;
    std::string _virtualName;
};

class RtMidiOutBackend final : public MidiOutBackend {
public:
    explicit RtMidiOutBackend(std::unique_ptr<RtMidiOut> out) : _out(std::move(out))
    {
        _out->setErrorCallback(&ErrorSink::callback, &_errors);
    }
    ~RtMidiOutBackend() override
    {
        std::string ignored;
        guarded([&] { _out->closePort(); }, ignored);
    }
    const char* apiName() const override { return apiLabel(_out->getCurrentApi()); }
    std::vector<std::string> portNames(std::string& error) override { return listPorts(*_out, _errors, error); }
    bool openPort(unsigned index, const std::string& portName, std::string& error) override
    {
        return guarded([&] { _out->openPort(index, portName); }, error) && _errors.take(error);
    }
    bool openVirtualPort(const std::string& portName, std::string& error) override
    {
        if (!guarded([&] { _out->openVirtualPort(portName); }, error) || !_errors.take(error))
            return false;
        _virtualName = portName;
        return true;
    }
    void closePort() override { closeChosenPort(*_out, _virtualName, _errors); }
    bool isPortOpen() const override { return _out->isPortOpen(); }
    bool send(const uint8_t* bytes, std::size_t size, std::string& error) override
    {
        return guarded([&] { _out->sendMessage(bytes, size); }, error) && _errors.take(error);
    }

private:
    std::unique_ptr<RtMidiOut> _out;
    ErrorSink _errors;
    std::string _virtualName;
};

std::string jackSocketPath()
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    return std::string("/dev/shm/jack_") + (server && *server ? server : "default") + "_" +
           std::to_string(static_cast<unsigned>(getuid())) + "_0";
}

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
    auto make = [&](RtMidi::Api a) { return std::make_unique<RtMidiIn>(a, clientName, kInputQueueLimit); };
    std::unique_ptr<RtMidiIn> in = createClient<RtMidiIn>(api, make, reason);
    if (!in)
        return nullptr;
    std::unique_ptr<MidiInBackend> backend;
    std::string error;
    if (!guarded([&] { backend = std::make_unique<RtMidiInBackend>(std::move(in)); }, error)) {
        reason = error;
        return nullptr;
    }
    return backend;
}

std::unique_ptr<MidiOutBackend> createRtMidiOut(const std::string& clientName, MidiSystemApi api, std::string& reason)
{
    auto make = [&](RtMidi::Api a) { return std::make_unique<RtMidiOut>(a, clientName); };
    std::unique_ptr<RtMidiOut> out = createClient<RtMidiOut>(api, make, reason);
    if (!out)
        return nullptr;
    std::unique_ptr<MidiOutBackend> backend;
    std::string error;
    if (!guarded([&] { backend = std::make_unique<RtMidiOutBackend>(std::move(out)); }, error)) {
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
