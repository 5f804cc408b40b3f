// A PatchTarget that records every call as one line of text, for order and gating tests.
#pragma once

#include "patches/PatchTarget.h"

#include <algorithm>
#include <string>
#include <vector>

// Records every call as one line of text.
class RecordingTarget : public PatchTarget {
public:
    // Returned as set by scaleLocked, pitchBendFromPreset and keyCount, so a test can pick each
    // answer before the calls it watches.
    bool locked = false;
    bool bendOption = true;
    int keys = 61;
    // One line per setter or action, in call order; the three queries add nothing, so only what
    // was done appears here.
    std::vector<std::string> calls;

    bool scaleLocked() const override { return locked; }
    bool pitchBendFromPreset() const override { return bendOption; }
    int keyCount() const override { return keys; }
    void resetBeforeApply() override { calls.push_back("reset"); }
    // Only the first of the kPatchTimbres names is kept, so later slots cannot be told apart from
    // the log.
    void setTimbreNames(const std::string (&names)[kPatchTimbres]) override { calls.push_back("timbres " + names[0]); }
    // The tempo is cut to a whole number: 120.7 is logged as "tempo 120".
    void setTempo(float bpm) override { calls.push_back("tempo " + std::to_string(int(bpm))); }
    void setControl(const char* name, float value) override
    {
        // std::to_string prints a float with six decimals, so 0.5 on "fil:cutoff" is logged as
        // "fil:cutoff 0.500000", and has() must be given that form.
        calls.push_back(std::string(name) + " " + std::to_string(value));
    }
    void setPitchBendRange(int index) override { calls.push_back("bend " + std::to_string(index)); }
    void setXy(const std::optional<PatchPoint>& origin, const std::vector<PatchPathPoint>& path) override
    {
        // Only whether an origin came and the path's length are kept: an origin with three points
        // logs "xy origin 3".
        calls.push_back(std::string("xy ") + (origin ? "origin " : "") + std::to_string(path.size()));
    }
    void setLegato(bool on) override { calls.push_back(on ? "legato on" : "legato off"); }
    void setScale(const int (&notes)[12], int first, int end, bool valid) override
    {
        // Only notes[1] is logged; with valid true, first 2 and end 9 the range reads "2..9",
        // otherwise "reset" stands in its place.
        calls.push_back("scale " + std::to_string(notes[1]) + " " +
                        (valid ? std::to_string(first) + ".." + std::to_string(end) : std::string("reset")));
    }
    void setEnvelope(int which, const float (&)[4]) override { calls.push_back("env " + std::to_string(which)); }
    void setLfoKeyTrigger(bool on) override { calls.push_back(on ? "kbtrig on" : "kbtrig off"); }
    void setMatrixRow(int row, const PatchMatrixRow& cells) override
    {
        calls.push_back("matrix " + std::to_string(row) + " " + cells.src);
    }
    void loadTimbres() override { calls.push_back("load timbres"); }
    void resetTrails() override { calls.push_back("trails"); }
    void sendMappedCcs() override { calls.push_back("ccs"); }

    // Matches a whole logged line exactly, not a part of one.
    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    bool hasPrefix(const std::string& prefix) const
    {
        // rfind(prefix, 0) only looks at position 0, so this is true just when some line starts
        // with prefix.
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
};
