// MIDI output port wrapper: one client with its virtual port and at most one opened port; a
// message goes to both. It is the engine's MidiOutSink.
//
// Threads: port changes run on the main thread under this object's port lock. send() may block
// briefly on that lock (main thread); trySend() and the MidiOutSink operations only try it and
// drop the message while the port is being changed (audio thread). Nothing here throws; without
// a MIDI system the output is unavailable and sends nothing.
//
// Send delays: the library's plain output sends at once and takes no time stamp, so a delay is
// not waited for; messages still leave in the order they were sent, which is what the delays of
// a legato transition protect.
#pragma once

#include "dsp/MidiOutSink.h"
#include "platform/MidiPortClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class LoopbackMidiBus;

class MidiOutput : public MidiOutSink, public MidiPortClient<MidiOutBackend> {
public:
    static std::unique_ptr<MidiOutput> createSystem(const std::string& clientName);
    static std::unique_ptr<MidiOutput> createLoopback(std::shared_ptr<LoopbackMidiBus> bus);

    MidiOutput(std::unique_ptr<MidiOutBackend> backend, std::string unavailableReason);

    // Main thread: sends size (1..3) bytes. False when unavailable or the library refused.
    bool send(const uint8_t* bytes, std::size_t size);
    // Audio thread: as send, but never waits for the port lock.
    bool trySend(const uint8_t* bytes, std::size_t size);
    uint64_t droppedCount() const { return _dropped.load(std::memory_order_relaxed); }

    // Output channel 0..15 ("chanOut") added to every channel message; any thread.
    void setChannel(int channel) { _channel.store(channel & 0x0F, std::memory_order_relaxed); }
    int channel() const { return _channel.load(std::memory_order_relaxed); }
    // "setup:vel": off sends every note on with velocity 100; on sends the velocity, 0 as 1.
    void setSendVelocity(bool on) { _sendVelocity.store(on, std::memory_order_relaxed); }

    // MidiOutSink (audio or main thread; never waits for the port lock). Data bytes keep their
    // low 7 bits, so a stray value cannot turn into a status byte on the wire.
    void sendNoteOn(int note, int velocity, std::uint64_t delayTicks) override;
    void sendNoteOff(int note, int velocity, std::uint64_t delayTicks) override;
    void sendControlChange(int controller, int value, std::uint64_t delayTicks) override;
    void sendChannelMessage(int status, int data1, int data2, std::uint64_t delayTicks) override;
    void sendChannelPressure(int value, std::uint64_t delayTicks) override;

private:
    bool sendLocked(const uint8_t* bytes, std::size_t size);

    std::string _sendError; // written only under the port lock while sending
    std::atomic<uint64_t> _dropped{0};
    std::atomic<int> _channel{0};
    std::atomic<bool> _sendVelocity{true};
};
