// The CC parameter table: the 42 controls that can be bound to a MIDI Control Change number,
// their bindings, and the two directions of traffic: a control's value sent as its CC, and an
// incoming CC applied to its control (or, in MIDI-learn mode, binding the focused control).
//
// The table is kept three ways: the entries in their fixed order (the order of the "CCs" lists
// in the configuration and mapping files), a map by id in ascending byte order, and 256 slots
// indexed by CC number. Invariants: every bound entry sits in the slot of its number, a number
// belongs to at most one entry, and slot 255 (meaning "unbound") is always empty.
//
// Threads: main thread only. Incoming CCs reach applyIncomingCc through IncomingCcQueue, which
// the engine fills on the audio thread and App::frame drains, so widgets, their callbacks and the
// table are never touched by two threads.
#pragma once

#include "util/SpscRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class View;

// What a CcParam controls. Tests used: kind & 4 envelope stage (kind & 3: 0 A, 1 D, 2 S, 3 R),
// kind & 8 pad origin, (kind & 9) == 9 origin Y.
enum CcParamKind : int {
    kCcContinuous = 0,
    kCcOnOff = 1,
    kCcAttack = 4,
    kCcDecay = 5,
    kCcSustain = 6,
    kCcRelease = 7,
    kCcOriginX = 8,
    kCcOriginY = 9,
};

struct CcParam {
    int kind = kCcContinuous;
    std::string id;      // the control's view name; for a stage "amp:adsr:a" ...
    std::string caption; // display name; for a stage the view name of its envelope
    int cc = 255;        // 0..127 (up to 254 from a file); 255 unbound
    int steps = 1;       // 1 continuous, 3 a three-position knob (value 0..2)
};

class CcParamTable {
public:
    static constexpr int kUnbound = 255;
    static constexpr int kSlots = 256;

    // Empties the table and appends the 42 entries, all unbound.
    void build();
    // Every entry unbound, every slot empty.
    void reset();

    CcParam* find(std::string_view id);
    // Binds the entry of id to cc (0..255, 255 unbinds); the number's previous holder becomes
    // unbound. Returns the entry, or null (nothing changed) when id is not in the table.
    CcParam* assign(std::string_view id, int cc);
    // The same for an entry of this table.
    void bind(CcParam& entry, int cc);
    // The entry holding cc (0..255), or null.
    CcParam* holder(int cc) const { return cc >= 0 && cc < kSlots ? _slots[std::size_t(cc)] : nullptr; }
    // The entry's cc (255 unbound); -1 for an empty id or one not in the table.
    int ccFor(std::string_view id) const;

    int count() const { return int(_entries.size()); }
    const CcParam& at(int i) const { return _entries[std::size_t(i)]; }
    // In ascending byte order of the ids.
    const std::map<std::string, CcParam*, std::less<>>& byId() const { return _byId; }

private:
    std::vector<CcParam> _entries; // reserved once: the map and slots point into it
    std::map<std::string, CcParam*, std::less<>> _byId;
    std::array<CcParam*, kSlots> _slots{};
};

// The program's table (empty until buildCcParams).
extern CcParamTable ccParamTable;

// Once, from App::init after the pages: builds the table, sets both MIDI lights' rate to 0.2,
// and installs the table as the widgets' CC sender, the window's learn-mode source and the
// pad's origin sender.
void buildCcParams();
CcParam* assignCc(const std::string& id, int cc);
void resetCcAssignments();
int ccForParam(const std::string& id);
int ccParamCount();
// The id of entry i (0-based), "" outside the table.
const std::string& ccParamId(int i);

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
