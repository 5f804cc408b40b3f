// The two directions of traffic of the CC parameter table (patches/CcParamTable.h): a bound
// control's value sent as its CC, and an incoming CC applied to its control (or, in MIDI-learn
// mode, binding the focused control).
//
// Threads: main thread only. Incoming CCs reach applyIncomingCc through IncomingCcQueue, which
// the engine fills on the audio thread and App::frame drains, so widgets, their callbacks and the
// table are never touched by two threads.
#pragma once

#include "patches/CcParamTable.h"
#include "util/SpscRing.h"

#include <atomic>
#include <cstdint>
#include <string>

// Once, from App::init after the pages: builds the table, sets both MIDI lights' rate to 0.2,
// and installs the table as the widgets' CC sender, the window's learn-mode source, the pad's
// origin sender and what a preset applied to the widgets sends.
void buildCcParams();

// The data byte for a control value x of entry e, or -1 when nothing is sent (envelope stages).
// x is clamped to 0..1 first, so a missing value (-1) sends 0.
int ccByteForValue(const CcParam& e, float x);
// Sends the value of the control id as its CC, if bound (widgets reach it through
// sendCcForParam in ui/CcOut.h).
void sendMappedCc(const std::string& id, float value);
// Every bound control's current value in id order (not the origin ids, not ids without a
// widget), then the pad origin.
void sendAllMappedCcs();
// The origin CCs for a pad point (x, y) of a pad w x h with margin m.
void sendPadOriginCcs(float w, float h, float m, float x, float y);
// The same for an origin already normalised to 0..1 (the pad's own sender).
void sendNormalisedOriginCcs(float normX, float normY);

// An incoming Control Change: in learn mode the focused control takes the number; otherwise the
// number's holder gets the value (envelope stage, pad origin, or the widget through setValue).
// Lights the MIDI-in light.
void applyIncomingCc(int cc, int value);

// Incoming Control Change handed from the audio thread to the main thread: the engine's sink
// pushes (number, value), App::frame drains it before running the window's commands.
class IncomingCcQueue {
public:
    static constexpr std::size_t kCapacity = 1024;
    // Audio thread: false (dropped, counted) when full.
    bool push(int cc, int value);
    // Main thread: applyIncomingCc for every queued message, in order. Returns the count.
    int drain();
    std::uint64_t droppedCount() const { return _dropped.load(std::memory_order_relaxed); }

private:
    struct Message {
        std::uint8_t cc = 0;
        std::uint8_t value = 0;
    };
    SpscRing<Message, kCapacity> _ring;
    std::atomic<std::uint64_t> _dropped{0};
};

extern IncomingCcQueue incomingCcQueue;
