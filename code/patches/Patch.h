// A patch as plain data: everything a preset file holds, between the widgets and the text.
//
// The pages gather the widgets into a Patch (writing) and apply a Patch to them through a
// PatchTarget (reading); formatPreset and parsePreset turn it into text and back. Pad
// coordinates (cursor and path) are in the XY pad's own points of the current device class;
// the file holds them in the small class's points (see formatPreset).
#pragma once

#include <optional>
#include <string>
#include <vector>

inline constexpr int kPatchTimbres = 8;
inline constexpr int kPatchPathPoints = 256; // the engine's room for the recorded path
inline constexpr int kPatchXyPoints = 16;    // points the older "xy" section carries
inline constexpr int kPatchMatrixRows = 4;
inline constexpr double kPresetFormatVersion = 0.3;

struct PatchPathPoint {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
};

struct PatchPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct PatchMatrixRow {
    std::string src;
    float srcAmount = 0.0f;
    std::string ctl;
    float ctlAmount = 0.0f;
    std::string dst;
};

struct Patch {
    // Read back from a file; a written file always says kPresetFormatVersion.
    float version = float(kPresetFormatVersion);
    std::string name;
    std::string timbres[kPatchTimbres];

    // global: tempo absent when the file's was missing or not a finite number (the tempo
    // then stays); volume < 0 means "leave the volume at its reset value".
    std::optional<float> bpm;
    float volume = 1.0f;
    float correction = 0.0f;
    float glide = 0.0f;
    int keyboardFirst = 0;
    int keyboardEnd = 0;            // one past the last shown key
    bool keyboardValid = true;      // false: the shown key range is reset instead
    std::optional<int> pitchBendRange; // choice index 0..9

    // xy: the pad origin (absent when not a pair of finite numbers) and the recorded path.
    std::optional<PatchPoint> cursor;
    std::vector<PatchPathPoint> path;

    // kbScale. Values of widgets the file writes as integers ("int" rows) are kept as the
    // widget values; the text truncates them. -1 marks a value the file lacked.
    float mono = 0.0f;       // value of "scl:mono"
    int legato = 1;          // the engine flag; -1 when missing
    float phaseReset = 1.0f; // value of "scl:reset"
    int notes[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; // scale mask, C to B
    bool notesValid = true;  // false: the file had no list of notes; the scale stays

    // envMod: the four stage values of each envelope widget, in its order; an envelope whose
    // four values were not all finite numbers is not applied.
    float vcaEnv[4] = {};
    float vcfEnv[4] = {};
    float modEnv[4] = {};
    bool vcaEnvValid = true;
    bool vcfEnvValid = true;
    bool modEnvValid = true;
    float lfoSync = 0.0f;
    int lfoKeyTrigger = 0;
    float lfoRate = 0.0f;
    float lfoShape = 0.0f;
    PatchMatrixRow matrix[kPatchMatrixRows];

    // filter
    float filterMode = 0.0f;
    float filterCutoff = 0.0f;
    float filterResonance = 0.0f;
    float filterAmount = 0.0f;
    float filterDrive = 0.0f;
    // path
    float pathSync = 0.0f;
    float pathMode = 0.0f;
    float pathRate = 0.0f;
    // orbit
    float orbitSync = 0.0f;
    float orbitRate = 0.0f;
    float orbitXAmount = 0.0f;
    float orbitYAmount = 0.0f;
    // thick
    float crush = 0.0f;
    float thickDrive = 0.0f;
    float detune = 0.0f;
    float unison = 0.0f;
    // delay
    float delaySync = 0.0f;
    float delayTime = 0.0f;
    float delayFeedback = 0.0f;
    float delayMix = 0.0f;
};

// The module sections of a preset: one key of a section to one widget, in file and apply
// order. `integer` keys are written and read as integers.
struct PatchModuleControl {
    const char* section;
    const char* key;
    const char* widget;
    bool integer;
    float Patch::*value;
};
inline constexpr PatchModuleControl kPatchModuleControls[] = {
    {"filter", "mode", "fil:hp", true, &Patch::filterMode},
    {"filter", "cutoff", "fil:cutoff", false, &Patch::filterCutoff},
    {"filter", "resonance", "fil:res", false, &Patch::filterResonance},
    {"filter", "amount", "fil:amt", false, &Patch::filterAmount},
    {"filter", "drive", "fil:drive", false, &Patch::filterDrive},
    {"path", "sync", "bpm:path", true, &Patch::pathSync},
    {"path", "mode", "pth:ping", true, &Patch::pathMode},
    {"path", "rate", "pth:rate", false, &Patch::pathRate},
    {"orbit", "sync", "bpm:orbit", true, &Patch::orbitSync},
    {"orbit", "rate", "lfo:rate", false, &Patch::orbitRate},
    {"orbit", "xAmount", "lfo:amtx", false, &Patch::orbitXAmount},
    {"orbit", "yAmount", "lfo:amty", false, &Patch::orbitYAmount},
    {"thick", "crush", "amp:crush", false, &Patch::crush},
    {"thick", "drive", "amp:drive", false, &Patch::thickDrive},
    {"thick", "detune", "uni:detune", false, &Patch::detune},
    {"thick", "unison", "uni:num", true, &Patch::unison},
    {"delay", "sync", "bpm:delay", true, &Patch::delaySync},
    {"delay", "time", "del:time", false, &Patch::delayTime},
    {"delay", "feedback", "del:feed", false, &Patch::delayFeedback},
    {"delay", "mix", "del:mix", false, &Patch::delayMix},
};
