// In-process MIDI loopback back end.
#include "platform/LoopbackMidiPort.h"

#include <algorithm>
#include <chrono>

std::shared_ptr<LoopbackMidiBus> LoopbackMidiBus::shared()
{
    // A function-local static, built on first call with thread-safe initialisation; every caller
    // shares this one bus for the rest of the process.
    static std::shared_ptr<LoopbackMidiBus> bus = std::make_shared<LoopbackMidiBus>();
    return bus;
}

std::vector<std::string> LoopbackMidiBus::cableNames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The default cable comes first, so it is always index 0, followed by virtual cables in the
    // order added; openPort indexes this list, so an index can name another cable once a virtual
    // cable is removed.
    std::vector<std::string> names{kDefaultCable};
    names.insert(names.end(), _virtualCables.begin(), _virtualCables.end());
    return names;
}

void LoopbackMidiBus::deliver(const std::string& cable, const uint8_t* bytes, std::size_t size,
                              bool fromVirtualOutput)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Runs under the bus mutex while receive takes the input's mutex. With an output's virtual
    // port "App", an input's own virtual "App" is skipped, but an input that opened "App" by index
    // still gets the message.
    for (const Listener& l : _listeners)
        if (l.cable == cable && !(fromVirtualOutput && l.virtualPort))
            l.input->receive(bytes, size);
}

void LoopbackMidiBus::addVirtualCable(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _virtualCables.push_back(name);
}

void LoopbackMidiBus::removeVirtualCable(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Only the first entry of that name goes, so two ports of one name each add and remove their
    // own entry; the counter moves only on a real removal.
    auto it = std::find(_virtualCables.begin(), _virtualCables.end(), name);
    if (it != _virtualCables.end()) {
        _virtualCables.erase(it);
        _removals.fetch_add(1, std::memory_order_acq_rel);
    }
}

void LoopbackPortWatcher::arm()
{
    // A second arm keeps the first baseline, so removals since then are still reported.
    if (_armed)
        return;
    _armed = true;
    // Removals made before arming are never reported.
    _seen = _bus->removals();
}

bool LoopbackPortWatcher::takeChange()
{
    if (!_armed)
        return false;
    const std::uint64_t now = _bus->removals();
    // Several removals between calls count as one change: _seen 2, removals 5 gives true once,
    // then false until the next removal.
    if (now == _seen)
        return false;
    _seen = now;
    return true;
}

void LoopbackMidiBus::listen(LoopbackMidiIn* input, const std::string& cable, bool virtualPort)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // No duplicate check: the same input may listen on one cable more than once.
    _listeners.push_back({input, cable, virtualPort});
}

void LoopbackMidiBus::unlisten(LoopbackMidiIn* input)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Drops every listener entry of this input, its connection and its own virtual cable alike.
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(),
                                    [input](const Listener& l) { return l.input == input; }),
                     _listeners.end());
}

LoopbackMidiIn::LoopbackMidiIn(std::shared_ptr<LoopbackMidiBus> bus, std::function<double()> clock)
    : _bus(std::move(bus)), _clock(std::move(clock))
{
}

double LoopbackMidiIn::now() const
{
    if (_clock)
        return _clock();
    // Seconds of the steady clock since its epoch, which the stamp deltas are taken from.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

LoopbackMidiIn::~LoopbackMidiIn()
{
    // closePort re-listens on the virtual cable, then unlisten drops it; removeVirtualCable bumps
    // the removal count watchers read.
    closePort();
    if (!_virtualName.empty()) {
        _bus->unlisten(this);
        _bus->removeVirtualCable(_virtualName);
    }
}

std::vector<std::string> LoopbackMidiIn::portNames(std::string&)
{
    return _bus->cableNames();
}

bool LoopbackMidiIn::openPort(unsigned index, const std::string&, std::string& error)
{
    const std::vector<std::string> names = _bus->cableNames();
    if (index >= names.size()) {
        error = "loopback: no input port " + std::to_string(index);
        return false;
    }
    // Tested after the range check, so a bad index reports the missing port even when one is open.
    if (_connected) {
        error = "loopback: a port is already open";
        return false;
    }
    // Listened as a connection, not a virtual port, so messages from an output's virtual port of
    // this name reach it.
    _bus->listen(this, names[index]);
    _connected = true;
    return true;
}

bool LoopbackMidiIn::openVirtualPort(const std::string& portName, std::string& error)
{
    if (!_virtualName.empty()) {
        error = "loopback: virtual port already open";
        return false;
    }
    _virtualName = portName;
    _bus->addVirtualCable(portName);
    _bus->listen(this, portName, true);
    return true;
}

void LoopbackMidiIn::closePort()
{
    if (!_connected)
        return;
    // Drop every subscription, then keep listening on our virtual cable.
    _bus->unlisten(this);
    // unlisten also removed the virtual-port listener, so it is put back with virtualPort true.
    if (!_virtualName.empty())
        _bus->listen(this, _virtualName, true);
    _connected = false;
}

bool LoopbackMidiIn::isPortOpen() const
{
    return _connected;
}

void LoopbackMidiIn::receive(const uint8_t* bytes, std::size_t size)
{
    // Only one to three bytes are queued.
    if (size == 0 || size > 3)
        return; // system exclusive and other long messages are not taken
    if (bytes[0] == 0xF0 || bytes[0] == 0xFE)
        return; // system exclusive and active sensing are ignored; timing is kept
    // Stamped before taking the queue's lock, so the clock is never called under it.
    Queued q{};
    std::copy(bytes, bytes + size, q.bytes);
    q.size = static_cast<uint8_t>(size);
    q.time = now();
    std::lock_guard<std::mutex> lock(_mutex);
    // At 1024 queued messages each new one is lost until readMessage frees a slot.
    if (_count >= kQueueLimit)
        return; // a full queue drops new messages, as the system back end does
    // Tail slot wraps round: head 1020 with 10 queued writes slot 6.
    _ring[(_head + _count) % kQueueLimit] = q;
    ++_count;
}

bool LoopbackMidiIn::readMessage(std::vector<uint8_t>& bytes, double& deltaSeconds)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_count == 0)
        return false;
    const Queued q = _ring[_head];
    _head = (_head + 1) % kQueueLimit;
    --_count;
    bytes.assign(q.bytes, q.bytes + q.size);
    // The first message read has a delta of 0; later ones are the gap between arrival stamps.
    deltaSeconds = _haveLast ? q.time - _lastTime : 0.0;
    _lastTime = q.time;
    _haveLast = true;
    return true;
}

bool LoopbackMidiIn::lastMessageTime(double& seconds) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Before any message is read this gives 0 and false.
    seconds = _lastTime;
    return _haveLast;
}

LoopbackMidiOut::LoopbackMidiOut(std::shared_ptr<LoopbackMidiBus> bus) : _bus(std::move(bus))
{
}

LoopbackMidiOut::~LoopbackMidiOut()
{
    // An output never listens, so only its cable has to go.
    if (!_virtualName.empty())
        _bus->removeVirtualCable(_virtualName);
}

std::vector<std::string> LoopbackMidiOut::portNames(std::string&)
{
    return _bus->cableNames();
}

bool LoopbackMidiOut::openPort(unsigned index, const std::string&, std::string& error)
{
    const std::vector<std::string> names = _bus->cableNames();
    if (index >= names.size()) {
        error = "loopback: no output port " + std::to_string(index);
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // A second open replaces the cable; unlike the input, an open output is not refused.
    _cable = names[index];
    return true;
}

bool LoopbackMidiOut::openVirtualPort(const std::string& portName, std::string& error)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_virtualName.empty()) {
        error = "loopback: virtual port already open";
        return false;
    }
    _virtualName = portName;
    _bus->addVirtualCable(portName);
    return true;
}

void LoopbackMidiOut::closePort()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _cable.clear();
}

bool LoopbackMidiOut::isPortOpen() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return !_cable.empty();
}

bool LoopbackMidiOut::send(const uint8_t* bytes, std::size_t size, std::string&)
{
    // Like the system back end: to the opened port and to whoever listens on our virtual port.
    // Lock order: this output, then the bus, then an input's queue.
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_cable.empty())
        _bus->deliver(_cable, bytes, size);
    // When the virtual name equals the opened cable it is delivered once, as a plain port
    // delivery, so the input's own virtual port of that name gets it too.
    if (!_virtualName.empty() && _virtualName != _cable)
        _bus->deliver(_virtualName, bytes, size, true);
    return true;
}
