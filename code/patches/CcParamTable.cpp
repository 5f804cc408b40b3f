// The CC parameter table and its bindings (see the header).
#include "patches/CcParamTable.h"

#include <iterator>

// The global table is empty until build runs.
CcParamTable ccParamTable;

namespace {

// Each row is copied by build into a CcParam with cc unbound.
struct CcParamRow {
    int kind;
    const char* id;
    const char* caption;
    int steps;
};

// The fixed order is the order of the "CCs" lists in the configuration and mapping files.
const CcParamRow kCcParamRows[] = {
    {kCcContinuous, "fil:hp", "Filter mode", 3},
    {kCcContinuous, "fil:cutoff", "Filter cutoff", 1},
    {kCcContinuous, "fil:res", "Filter resonance", 1},
    {kCcContinuous, "fil:amt", "Filter envelope amount", 1},
    {kCcContinuous, "fil:drive", "Filter drive", 1},
    {kCcContinuous, "pth:ping", "Path mode", 3},
    {kCcContinuous, "pth:rate", "Path rate", 1},
    {kCcContinuous, "lfo:rate", "Orbit rate", 1},
    {kCcContinuous, "lfo:amtx", "Orbit amount X", 1},
    {kCcContinuous, "lfo:amty", "Orbit amount Y", 1},
    {kCcContinuous, "amp:crush", "Thick crush", 1},
    {kCcContinuous, "amp:drive", "Thick drive", 1},
    {kCcContinuous, "uni:detune", "Unison detune", 1},
    {kCcContinuous, "uni:num", "Unison mode", 3},
    {kCcContinuous, "del:time", "Delay time", 1},
    {kCcContinuous, "del:feed", "Delay feedback", 1},
    {kCcContinuous, "del:mix", "Delay mix", 1},
    {kCcContinuous, "mlfo:rate", "LFO rate", 1},
    {kCcContinuous, "mlfo:shape", "LFO shape", 1},
    {kCcContinuous, "vol", "Volume", 1},
    {kCcContinuous, "scl:correction", "Ribbon correction", 1},
    {kCcContinuous, "scl:glide", "Ribbon glide", 1},
    {kCcOnOff, "bpm:mlfo", "LFO sync", 1},
    {kCcOnOff, "mlfo:reset", "LFO KB trig", 1},
    {kCcOnOff, "bpm:delay", "Delay sync", 1},
    {kCcOnOff, "bpm:orbit", "Orbit sync", 1},
    {kCcOnOff, "bpm:path", "Path sync", 1},
    {kCcAttack, "amp:adsr:a", "amp:adsr", 1},
    {kCcDecay, "amp:adsr:d", "amp:adsr", 1},
    {kCcSustain, "amp:adsr:s", "amp:adsr", 1},
    {kCcRelease, "amp:adsr:r", "amp:adsr", 1},
    {kCcAttack, "fil:adsr:a", "fil:adsr", 1},
    {kCcDecay, "fil:adsr:d", "fil:adsr", 1},
    {kCcSustain, "fil:adsr:s", "fil:adsr", 1},
    {kCcRelease, "fil:adsr:r", "fil:adsr", 1},
    {kCcAttack, "env:adsr:a", "env:adsr", 1},
    {kCcDecay, "env:adsr:d", "env:adsr", 1},
    {kCcSustain, "env:adsr:s", "env:adsr", 1},
    {kCcRelease, "env:adsr:r", "env:adsr", 1},
    {kCcOriginX, "cc:ox", "Origin X", 1},
    {kCcOriginY, "cc:oy", "Origin Y", 1},
    {kCcOnOff, "scl:hold", "Ribbon hold", 1},
};

} // namespace

void CcParamTable::build()
{
    // build may run again, so the map and slots are cleared first: their pointers refer to the old
    // entries.
    _entries.clear();
    _byId.clear();
    _slots.fill(nullptr);
    // The map is filled only after every entry is pushed, so it points into the vector's final
    // storage. Any later growth of _entries would invalidate the map and the slots.
    _entries.reserve(std::size(kCcParamRows));
    for (const CcParamRow& row : kCcParamRows)
        _entries.push_back(CcParam{row.kind, row.id, row.caption, kUnbound, row.steps});
    for (CcParam& e : _entries)
        _byId[e.id] = &e;
}

void CcParamTable::reset()
{
    // reset keeps the entries and the map and clears only the bindings.
    for (CcParam& e : _entries)
        e.cc = kUnbound;
    _slots.fill(nullptr);
}

CcParam* CcParamTable::find(std::string_view id)
{
    // The transparent comparator std::less<> lets a string_view search the map without building a
    // std::string.
    const auto it = _byId.find(id);
    return it == _byId.end() ? nullptr : it->second;
}

void CcParamTable::bind(CcParam& entry, int cc)
{
    // For example, 300 becomes 44, and -1 becomes 255, which unbinds.
    cc &= 0xFF; // the file readers keep the low 8 bits; the prompt clamps to 0..127
    // This frees the entry's old number. An unbound entry clears slot 255, which stays empty
    // anyway.
    _slots[std::size_t(entry.cc & 0xFF)] = nullptr;
    if (cc != kUnbound) {
        // For example, if entry A holds 7 and B is bound to 7, A becomes 255 and slot 7 points to
        // B. Rebinding an entry to its own number changes nothing.
        CcParam* previous = _slots[std::size_t(cc)];
        if (previous && previous != &entry)
            previous->cc = kUnbound;
        _slots[std::size_t(cc)] = &entry;
    }
    entry.cc = cc;
    // This restores the invariant that slot 255 always stays empty.
    _slots[kUnbound] = nullptr;
}

CcParam* CcParamTable::assign(std::string_view id, int cc)
{
    CcParam* entry = find(id);
    if (entry)
        bind(*entry, cc);
    return entry;
}

int CcParamTable::ccFor(std::string_view id) const
{
    // An empty id gives -1 without a map lookup.
    if (id.empty())
        return -1;
    const auto it = _byId.find(id);
    return it == _byId.end() ? -1 : it->second->cc;
}

// These free functions forward to the global table for callers that hold a std::string.
CcParam* assignCc(const std::string& id, int cc)
{
    return ccParamTable.assign(id, cc);
}

void resetCcAssignments()
{
    ccParamTable.reset();
}

int ccForParam(const std::string& id)
{
    return ccParamTable.ccFor(id);
}

int ccParamCount()
{
    return ccParamTable.count();
}

const std::string& ccParamId(int i)
{
    // A static empty string keeps the returned reference valid after the call.
    static const std::string none;
    // For example, with 42 entries, i = 42 or i = -1 gives the empty string.
    return i >= 0 && i < ccParamTable.count() ? ccParamTable.at(i).id : none;
}
