// Name tables of the modulation matrix: sources, controls and destinations, in cell order.
//
// The matrix widget shows these names; the engine works with their positions, resolved once
// when a cell changes (never by string on the audio thread).
#pragma once

#include <string_view>

constexpr int kNumModSources = 6;
constexpr int kNumModControls = 10;
constexpr int kNumModDestinations = 16;

enum ModSource { kModSourceOff, kModSourceLfo, kModSourceMod, kModSourcePositionX, kModSourcePositionY,
                 kModSourcePathWidth };
enum ModControl { kModControlOff, kModControlPolyPressure, kModControlVelocity, kModControlKeyPitch,
                  kModControlModWheel, kModControlPitchBend, kModControlAccelX, kModControlAccelY,
                  kModControlAccelZ, kModControlPencilAngle };

// Destination slot of the fixed pitch-bend route ("pitch-x-semitone" -> "vco:pitchX").
constexpr int kModDestPitchX = 15;

extern const std::string_view kModSourceNames[kNumModSources];
extern const std::string_view kModControlNames[kNumModControls];
extern const std::string_view kModDestinationNames[kNumModDestinations];
// The engine parameter (view name) behind each destination slot.
extern const std::string_view kModDestinationParams[kNumModDestinations];

// Position of name in a table of count entries, or -1 when it is not there.
int indexOfName(const std::string_view* table, int count, std::string_view name);

inline int modSourceIndex(std::string_view name) { return indexOfName(kModSourceNames, kNumModSources, name); }
inline int modControlIndex(std::string_view name) { return indexOfName(kModControlNames, kNumModControls, name); }
inline int modDestinationIndex(std::string_view name)
{
    return indexOfName(kModDestinationNames, kNumModDestinations, name);
}
