// The back-end interface under our MIDI input and output wrappers: RtMidi (ALSA or JACK) and
// the in-process loopback implement it. Back ends never throw; failures come back as false
// with a reason text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MidiInBackend {
public:
    virtual ~MidiInBackend() = default;
    virtual const char* apiName() const = 0;
    // Port names in back-end order; on failure the list is empty and error says why.
    virtual std::vector<std::string> portNames(std::string& error) = 0;
    virtual bool openPort(unsigned index, const std::string& portName, std::string& error) = 0;
    virtual bool openVirtualPort(const std::string& portName, std::string& error) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
    // Next queued message: bytes (replaced) and seconds since the previous message (0 for the
    // first). False when the queue is empty. Allocates nothing when bytes has enough capacity.
    virtual bool readMessage(std::vector<uint8_t>& bytes, double& deltaSeconds) = 0;
};

class MidiOutBackend {
public:
    virtual ~MidiOutBackend() = default;
    virtual const char* apiName() const = 0;
    virtual std::vector<std::string> portNames(std::string& error) = 0;
    virtual bool openPort(unsigned index, const std::string& portName, std::string& error) = 0;
    virtual bool openVirtualPort(const std::string& portName, std::string& error) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
    virtual bool send(const uint8_t* bytes, std::size_t size, std::string& error) = 0;
};
