// Port selection shared by the MIDI input and output wrappers.
#include "platform/MidiPortBackend.h"

#include "platform/MidiPortWatcher.h"

std::unique_ptr<MidiPortWatcher> MidiPortBackend::makePortWatcher()
{
    return nullptr;
}

int findMidiPortByName(const std::vector<std::string>& names, std::string_view name)
{
    // "Off" is the list's own first item, not a device: a device called "Office Keys" is still
    // found. No match (the port vanished after the list was made) opens nothing rather than some
    // other device.
    if (name == "Off")
        return -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].find(name) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

std::string stripPortNumbers(const std::string& name)
{
    // The sequencer appends " <client>:<port>" ("Keys:Keys MIDI 1 24:0"); both numbers change
    // when a device is plugged in again.
    std::size_t end = name.size();
    auto digitsBefore = [&](std::size_t pos) {
        std::size_t p = pos;
        while (p > 0 && name[p - 1] >= '0' && name[p - 1] <= '9')
            --p;
        return p;
    };
    const std::size_t portStart = digitsBefore(end);
    if (portStart == end || portStart == 0 || name[portStart - 1] != ':')
        return name;
    const std::size_t clientStart = digitsBefore(portStart - 1);
    if (clientStart == portStart - 1 || clientStart == 0 || name[clientStart - 1] != ' ')
        return name;
    end = clientStart - 1;
    return name.substr(0, end);
}

bool reopenMidiPort(MidiPortBackend* backend, int index, const std::string& portName,
                    const std::string& unavailableReason, std::string& lastError)
{
    if (!backend) {
        lastError = unavailableReason;
        return false;
    }
    backend->closePort();
    if (index < 0) {
        lastError = "the port is no longer there";
        return false;
    }
    lastError.clear();
    return backend->openPort(static_cast<unsigned>(index), portName, lastError);
}
