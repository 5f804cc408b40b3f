// What the MIDI input and output wrappers share: one back end (null when no MIDI system is
// available, with the reason), the port list, one opened port and the virtual port, all changed
// on the main thread under the port lock.
#pragma once

#include "platform/MidiPortBackend.h"
#include "platform/MidiPortWatcher.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

template <class Backend>
class MidiPortClient {
public:
    bool available() const { return _backend != nullptr; }
    const std::string& unavailableReason() const { return _reason; }
    const char* apiName() const { return _backend ? _backend->apiName() : "none"; }

    // Main thread. Port names in back-end order (empty when unavailable or on error).
    std::vector<std::string> portNames()
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        _listError.clear();
        if (!_backend)
            return {};
        return _backend->portNames(_listError);
    }
    // Why the last portNames() failed (the MIDI system went away); empty when it worked.
    const std::string& listError() const { return _listError; }
    // Main thread. -1 for "Off" and when nothing matches; else the first port whose name
    // contains name (an empty name matches the first port).
    int findPort(std::string_view name) { return findMidiPortByName(portNames(), name); }
    // Main thread. Closes any opened port first. False (with lastError) when the library refuses.
    bool openPort(int index, const std::string& portName = "Tessaro")
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        std::vector<std::string> names;
        std::string listError;
        if (_backend)
            names = _backend->portNames(listError);
        closeOpenedPort();
        const bool ok = reopenMidiPort(_backend.get(), index, portName, _reason, _lastError);
        portChanged();
        if (ok) {
            rememberOpened(names, index);
            armWatcher();
        }
        return ok;
    }
    // Main thread. Under one hold of the port lock: closes the opened port, finds name as
    // findPort does and opens that port. Returns the index opened, or -1 (port closed) when
    // nothing matches or the library refuses (lastError says why).
    int reopenPortByName(std::string_view name, const std::string& portName = "Tessaro")
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        std::vector<std::string> names;
        std::string listError;
        if (_backend)
            names = _backend->portNames(listError);
        const int index = findMidiPortByName(names, name);
        closeOpenedPort();
        const bool ok = reopenMidiPort(_backend.get(), index, portName, _reason, _lastError);
        if (!ok && index < 0 && !listError.empty())
            _lastError = listError; // why nothing matched (the MIDI system went away)
        portChanged();
        if (ok) {
            rememberOpened(names, index);
            armWatcher();
        }
        return ok ? index : -1;
    }
    // Main thread. True when the port that name chooses (as reopenPortByName finds it) is the
    // one open now, so choosing it again has nothing to change. Ports are told apart by their
    // listed name; where several ports share it, by their place in the list as well.
    bool isOpenOn(std::string_view name)
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        if (!_backend || _openedName.empty())
            return false;
        // Listing first: a back end whose MIDI system restarted replaces its client there, and
        // the new client has nothing open.
        std::string listError;
        const std::vector<std::string> names = _backend->portNames(listError);
        if (!_backend->isPortOpen())
            return false;
        const int index = findMidiPortByName(names, name);
        if (index < 0 || names[std::size_t(index)] != _openedName)
            return false;
        return index == _openedIndex || std::count(names.begin(), names.end(), _openedName) == 1;
    }
    bool openVirtualPort(const std::string& portName)
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        if (!_backend) {
            _lastError = _reason;
            return false;
        }
        _lastError.clear();
        return _backend->openVirtualPort(portName, _lastError);
    }
    void closePort()
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        closeOpenedPort();
        portChanged();
    }
    bool isPortOpen()
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        return _backend && _backend->isPortOpen();
    }
    const std::string& lastError() const { return _lastError; }

    // Main thread, every frame: true once after ports of the MIDI system went away (or the
    // system shut down) while a port was open here; the port list then says whether the opened
    // one is among them. Watching starts with the first port opened. Lock-free, allocates nothing.
    bool takePortsChanged() { return _watcher && _watcher->takeChange(); }
    // Main thread: hostNanoseconds when the MIDI system told of the change that the last
    // takePortsChanged() returned; 0 when not known.
    unsigned long long portsChangeToldNs() const { return _watcher ? _watcher->changeToldNs() : 0; }
    // Main thread: of the time since then, how long the main thread waited for a core (a busy
    // machine's share, not the app's); 0 when not known.
    unsigned long long coreWaitSincePortsChangeNs() const
    {
        if (!_watcher || _watcher->changeToldCoreWaitNs() == 0)
            return 0;
        const unsigned long long now = threadCoreWaitNanoseconds(_watcher->mainThread());
        return now > _watcher->changeToldCoreWaitNs() ? now - _watcher->changeToldCoreWaitNs() : 0;
    }

    // Holds the port lock for a sequence of port operations that must not interleave with the
    // audio thread (the calls above take it themselves; do not call them while holding this).
    std::unique_lock<std::mutex> lockPort() { return std::unique_lock<std::mutex>(_portMutex); }

protected:
    MidiPortClient(std::unique_ptr<Backend> backend, std::string unavailableReason)
        : _backend(std::move(backend)), _reason(std::move(unavailableReason))
    {
        if (_backend)
            _watcher = _backend->makePortWatcher();
    }
    virtual ~MidiPortClient()
    {
        std::lock_guard<std::mutex> lock(_portMutex);
        _watcher.reset();
        _backend.reset();
    }
    // Called under the port lock after a port was opened or closed.
    virtual void portChanged() {}
    // Called under the port lock right before an opened port closes, while it still carries
    // what is sent: the last moment to reach the device behind it.
    virtual void portClosing() {}
    // Called under the port lock right after the opened port was closed and before another
    // opens: what the closed port sent and nobody has read yet is still in the back end.
    virtual void portClosed() {}
    // Port lock held. Closes the opened port (reopenMidiPort's own close then finds none).
    void closeOpenedPort()
    {
        _openedName.clear();
        _openedIndex = -1;
        if (!_backend)
            return;
        if (_backend->isPortOpen())
            portClosing();
        _backend->closePort();
        portClosed();
    }
    // Port lock held, after the port at index of names opened.
    void rememberOpened(const std::vector<std::string>& names, int index)
    {
        const bool listed = index >= 0 && std::size_t(index) < names.size();
        _openedName = listed ? names[std::size_t(index)] : std::string();
        _openedIndex = listed ? index : -1;
    }
    // Port lock held.
    void armWatcher()
    {
        if (_watcher)
            _watcher->arm();
    }

    std::unique_ptr<Backend> _backend;
    std::unique_ptr<MidiPortWatcher> _watcher; // null where the MIDI system has none
    std::string _reason;
    std::string _lastError;
    std::string _listError;
    std::string _openedName; // the opened port's listed name; empty when none is open
    int _openedIndex = -1;   // its place in the list when it opened
    std::mutex _portMutex;
};
