// The CC parameter table: the 42 controls that can be bound to a MIDI Control Change number and
// their bindings, as the configuration and mapping files save them and the pages use them
// (screens/CcParams.h sends and applies the values).
//
// The table is kept three ways: the entries in their fixed order (the order of the "CCs" lists
// in the configuration and mapping files), a map by id in ascending byte order, and 256 slots
// indexed by CC number. Invariants: every bound entry sits in the slot of its number, a number
// belongs to at most one entry, and slot 255 (meaning "unbound") is always empty.
//
// Threads: main thread only.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// The program's table (empty until buildCcParams, screens/CcParams.h).
extern CcParamTable ccParamTable;

CcParam* assignCc(const std::string& id, int cc);
void resetCcAssignments();
int ccForParam(const std::string& id);
int ccParamCount();
// The id of entry i (0-based), "" outside the table.
const std::string& ccParamId(int i);
