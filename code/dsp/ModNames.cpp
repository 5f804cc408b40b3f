// Name tables of the modulation matrix.
#include "dsp/ModNames.h"

// The order must match enum ModSource, since cells store positions and the engine indexes inputs
// by them.
const std::string_view kModSourceNames[kNumModSources] = {
    "off", "lfo", "mod", "position-x", "position-y", "path-width"};

const std::string_view kModControlNames[kNumModControls] = {
    "off", "poly-pressure", "velocity", "key-pitch", "mod-wheel", "pitch-bend",
    "accel-x", "accel-y", "accel-z", "pencil-angle"};

// "pitch-x-semitone" must stay at position 15 to agree with kModDestPitchX and the fixed bend
// route.
const std::string_view kModDestinationNames[kNumModDestinations] = {
    "filter-frequency", "filter-resonance", "filter-amount", "filter-drive",
    "orbit-rate", "orbit-x-amount", "orbit-y-amount", "path-rate",
    "path-origin", "lfo-rate", "lfo-shape", "thick-detune",
    "pitch-1-semitone", "pitch-5-semitone", "volume", "pitch-x-semitone"};

// Same positions as kModDestinationNames: slot d's name and its engine parameter share index d.
const std::string_view kModDestinationParams[kNumModDestinations] = {
    "fil:cutoff", "fil:res", "fil:amt", "fil:drive",
    "lfo:rate", "lfo:amtx", "lfo:amty", "pth:rate",
    "pth:org", "mlfo:rate", "mlfo:shape", "uni:detune",
    "vco:pitch1", "vco:pitch5", "vol", "vco:pitchX"};

// A linear search with exact, case-sensitive comparison, where the first match wins. A count of 0
// always gives -1.
int indexOfName(const std::string_view* table, int count, std::string_view name)
{
    for (int i = 0; i < count; ++i)
        if (table[i] == name)
            return i;
    return -1;
}
