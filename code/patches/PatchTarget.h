// Applying a Patch to the synth, step by step in the order the engine must see the changes.
//
// The pages implement PatchTarget over their widgets (setting a widget's value runs its
// callback, so the engine follows each step at once); applyPatch decides what is applied,
// skipped or gated, and in which order:
//
//   resetBeforeApply        mod wheel to 0, voices released, held notes cleared, then
//                           "vol" 1, "mod" 0, "scl:reset" 1, "fil:hp" 0
//   setTimbreNames          the eight slot names (loaded later, by loadTimbres)
//   setTempo                only for a finite tempo (already clamped to 60..240)
//   setControl "vol"        only when the volume is not negative
//   setControl              "scl:correction", "scl:glide"
//   setPitchBendRange       only when the setup option is on and the file had a valid one
//   setXy                   origin (when finite) and the whole path, pad coordinates
//   setControl "scl:mono", setLegato, setControl "scl:reset"
//   setScale                only with the scale lock off and a list of notes in the file
//   setEnvelope             "amp:adsr", "fil:adsr", "env:adsr", each when all four are finite
//   setControl "bpm:mlfo", setLfoKeyTrigger, setControl "mlfo:rate", "mlfo:shape"
//   setMatrixRow            rows 0..3 (legacy names already replaced)
//   setControl              the filter, path, orbit, thick and delay sections, in that order
//   loadTimbres, resetTrails, sendMappedCcs
//
// The path from "xy2" (format 0.3) has already replaced that of "xy" in the Patch, so the
// origin and path are set once. Main thread.
#pragma once

#include "patches/Patch.h"

class PatchTarget {
public:
    virtual ~PatchTarget() = default;

    // Queries that gate steps.
    virtual bool scaleLocked() const = 0;
    virtual bool pitchBendFromPreset() const = 0;
    virtual int keyCount() const = 0; // keys of the keyboard "scl:top"

    virtual void resetBeforeApply() = 0;
    virtual void setTimbreNames(const std::string (&names)[kPatchTimbres]) = 0;
    virtual void setTempo(float bpm) = 0;
    // setValue of the named widget; a missing widget is skipped.
    virtual void setControl(const char* name, float value) = 0;
    virtual void setPitchBendRange(int index) = 0;
    virtual void setXy(const std::optional<PatchPoint>& origin, const std::vector<PatchPathPoint>& path) = 0;
    virtual void setLegato(bool on) = 0;
    // The scale mask (0 or non-zero per pitch class, C first) and the shown key range; with
    // keyRangeValid false the range is reset instead of set.
    virtual void setScale(const int (&notes)[12], int firstKey, int endKey, bool keyRangeValid) = 0;
    // which: 0 "amp:adsr", 1 "fil:adsr", 2 "env:adsr".
    virtual void setEnvelope(int which, const float (&stages)[4]) = 0;
    virtual void setLfoKeyTrigger(bool on) = 0;
    virtual void setMatrixRow(int row, const PatchMatrixRow& cells) = 0;
    virtual void loadTimbres() = 0;
    virtual void resetTrails() = 0;
    virtual void sendMappedCcs() = 0;
};

// Applies the patch through the target in the order above.
void applyPatch(const Patch& patch, PatchTarget& target);

// Gathering the current patch from the widgets: the other half, implemented by the pages.
class PatchSource {
public:
    virtual ~PatchSource() = default;
    virtual Patch gatherPatch(const std::string& name) const = 0;
};
