// A full patch with every field away from its default, for writer and reader tests.
#pragma once

#include "patches/Patch.h"

// Returns a patch with every field set away from its default; pathPoints sets how many path points
// it holds. The name holds a quote and a carriage return, and one timbre holds a backslash,
// characters that a single-quoted Lua string cannot hold as they stand.
inline Patch samplePatch(int pathPoints = 20)
{
    Patch p;
    p.name = "Lead 'Q'\r1";
    const char* timbres[kPatchTimbres] = {"Saw", "Square", "Vox \\ A", "Bell", "Organ", "Pad", "Noise", "Sub"};
    for (int i = 0; i < kPatchTimbres; ++i)
        p.timbres[i] = timbres[i];
    // Not a whole number, so a reader or an applier that rounds it gives a different result from
    // one that keeps it.
    p.bpm = 128.5f;
    p.volume = 0.8f;
    p.correction = 0.25f;
    p.glide = 0.125f;
    p.keyboardFirst = 12;
    p.keyboardEnd = 37;
    p.pitchBendRange = 6;
    p.cursor = PatchPoint{100.5f, 200.25f};
    for (int i = 0; i < pathPoints; ++i)
        p.path.push_back(PatchPathPoint{10.0f * float(i), 300.0f - 5.0f * float(i), 0.5f + 0.01f * float(i)});
    p.mono = 1.0f;
    p.legato = 0;
    p.phaseReset = 0.0f;
    const int notes[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    for (int i = 0; i < 12; ++i)
        p.notes[i] = notes[i];
    // Rows in order: the VCA, VCF and mod envelopes, four values each.
    const float env[3][4] = {{0.1f, 0.2f, 0.7f, 0.3f}, {0.0f, 0.5f, 0.25f, 1.0f}, {0.9f, 0.1f, 0.0f, 0.4f}};
    for (int i = 0; i < 4; ++i) {
        p.vcaEnv[i] = env[0][i];
        p.vcfEnv[i] = env[1][i];
        p.modEnv[i] = env[2][i];
    }
    p.lfoSync = 1.0f;
    p.lfoKeyTrigger = 1;
    p.lfoRate = 0.33f;
    p.lfoShape = 0.66f;
    p.matrix[0] = {"lfo", 0.5f, "pressure", 1.0f, "filter-frequency"};
    p.matrix[1] = {"mod", -0.25f, "velocity", 0.75f, "volume"};
    p.matrix[2] = {"position-x", 1.0f, "off", 0.0f, "lfo-rate"};
    p.matrix[3] = {"off", 0.0f, "off", 0.0f, "off"};
    p.filterMode = 1.0f;
    p.filterCutoff = 0.7f;
    p.filterResonance = 0.3f;
    p.filterAmount = 0.6f;
    p.filterDrive = 0.2f;
    p.pathSync = 1.0f;
    p.pathMode = 2.0f;
    p.pathRate = 0.45f;
    p.orbitSync = 0.0f;
    p.orbitRate = 0.15f;
    p.orbitXAmount = 0.35f;
    p.orbitYAmount = 0.55f;
    p.crush = 0.95f;
    p.thickDrive = 0.4f;
    p.detune = 0.12f;
    p.unison = 3.0f;
    p.delaySync = 1.0f;
    p.delayTime = 0.375f;
    p.delayFeedback = 0.5f;
    p.delayMix = 0.3f;
    return p;
}
