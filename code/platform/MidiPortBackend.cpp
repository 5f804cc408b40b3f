// Port selection shared by the MIDI input and output wrappers.
#include "platform/MidiPortBackend.h"

int findMidiPortByName(const std::vector<std::string>& names, std::string_view name)
{
    if (name.find("Off") != std::string_view::npos)
        return -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].find(name) != std::string::npos)
            return static_cast<int>(i);
    return 0;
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
        lastError = "no such port";
        return false;
    }
    lastError.clear();
    return backend->openPort(static_cast<unsigned>(index), portName, lastError);
}
