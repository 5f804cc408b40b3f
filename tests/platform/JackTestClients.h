// Test helper: MIDI clients with a virtual port on the private JACK server (JackTestServer).
#pragma once

#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "platform/RtMidiPort.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

// A client named `client` with the virtual port `port`. A server that has only just come up
// may refuse a client for a while on a busy machine: the port is asked for again every 100 ms
// for up to 30 seconds. Null (with the reason) when it never opens.
template <class Wrapper>
inline std::unique_ptr<Wrapper> openVirtual(const std::string& client, const std::string& port, std::string& reason)
{
    std::unique_ptr<Wrapper> wrapper;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (!wrapper) {
            if constexpr (std::is_same_v<Wrapper, MidiInput>) {
                if (auto backend = createRtMidiIn(client, MidiSystemApi::JackOnly, reason))
                    wrapper = std::make_unique<MidiInput>(std::move(backend), "");
            } else {
                if (auto backend = createRtMidiOut(client, MidiSystemApi::JackOnly, reason))
                    wrapper = std::make_unique<MidiOutput>(std::move(backend), "");
            }
        }
        if (wrapper && wrapper->openVirtualPort(port))
            return wrapper;
        if (wrapper)
            reason = wrapper->lastError();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}
