// MIDI output as the engine sees it: the five send operations, each with the due time of the
// message in host time (hostNanoseconds). The real output (RtMidi ports) implements it in the
// platform layer; RecordingMidiOutSink keeps what was sent, for tests and for runs without MIDI.
#pragma once

#include <cstdint>
#include <vector>

class MidiOutSink {
public:
    // A due time that has passed, or kNow, means "as soon as possible": the message then goes
    // out after everything already queued that is due by the moment it is queued.
    static constexpr std::uint64_t kNow = 0;

    virtual ~MidiOutSink() = default;
    // Audio or main thread. Bytes are the low 8 bits of each int; the sink adds the output
    // channel to the status. dueNs is absolute host time, never a delay from "now": a sender held
    // up between its clock reading and the send keeps the times it meant.
    virtual void sendNoteOn(int note, int velocity, std::uint64_t dueNs) = 0;
    virtual void sendNoteOff(int note, int velocity, std::uint64_t dueNs) = 0;
    virtual void sendControlChange(int controller, int value, std::uint64_t dueNs) = 0;
    virtual void sendChannelMessage(int status, int data1, int data2, std::uint64_t dueNs) = 0;
    virtual void sendChannelPressure(int value, std::uint64_t dueNs) = 0;
};

class RecordingMidiOutSink : public MidiOutSink {
public:
    struct Message {
        std::uint8_t status = 0;  // without channel: 0x90, 0x80, 0xB0, 0xA0, 0xE0, 0xD0
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
        std::uint64_t dueNs = kNow;
    };

    RecordingMidiOutSink() { _messages.reserve(256); }

    void sendNoteOn(int note, int velocity, std::uint64_t due) override { add(0x90, note, velocity, due); }
    void sendNoteOff(int note, int velocity, std::uint64_t due) override { add(0x80, note, velocity, due); }
    void sendControlChange(int cc, int value, std::uint64_t due) override { add(0xB0, cc, value, due); }
    void sendChannelMessage(int status, int d1, int d2, std::uint64_t due) override { add(status, d1, d2, due); }
    void sendChannelPressure(int value, std::uint64_t due) override { add(0xD0, value, 0, due); }

    const std::vector<Message>& messages() const { return _messages; }
    void clear() { _messages.clear(); }

private:
    void add(int status, int d1, int d2, std::uint64_t due)
    {
        _messages.push_back({static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1),
                             static_cast<std::uint8_t>(d2), due});
    }

    std::vector<Message> _messages;
};
