// Applying a Patch in the fixed order, with its gates.
#include "patches/PatchTarget.h"

// Each step runs in a fixed order: reset, timbre names, global values, pad, scale, envelopes and
// LFO, matrix, then the module table. The last three calls (timbres, trails, mapped CCs) come only
// after every value has been set.
void applyPatch(const Patch& patch, PatchTarget& target)
{
    target.resetBeforeApply();
    target.setTimbreNames(patch.timbres);

    if (patch.bpm)
        target.setTempo(*patch.bpm);
    if (patch.volume >= 0.0f)
        target.setControl("vol", patch.volume);
    target.setControl("scl:correction", patch.correction);
    target.setControl("scl:glide", patch.glide);
    // The range is applied only when the target takes it from presets and the file had one, so
    // either gate keeps the current range.
    if (target.pitchBendFromPreset() && patch.pitchBendRange)
        target.setPitchBendRange(*patch.pitchBendRange);

    target.setXy(patch.cursor, patch.path);

    target.setControl("scl:mono", patch.mono);
    // A file without legato (-1) turns legato on.
    target.setLegato(patch.legato != 0);
    target.setControl("scl:reset", patch.phaseReset);
    // A locked scale, or a file with no list of notes, skips both the note mask and the key range.
    if (!target.scaleLocked() && patch.notesValid) {
        const int keys = target.keyCount();
        // The range must start at or above 0, span at least four keys and end at most at keys - 1.
        // For example, with 61 keys, 36..48 passes, while 36..39 fails on the span and 50..61
        // fails on the end.
        const bool rangeValid = patch.keyboardValid && patch.keyboardFirst >= 0 &&
                                patch.keyboardFirst + 4 <= patch.keyboardEnd && patch.keyboardEnd <= keys - 1;
        target.setScale(patch.notes, patch.keyboardFirst, patch.keyboardEnd, rangeValid);
    }

    // Indices 0, 1 and 2 are the VCA, VCF and mod envelopes, in that order. An envelope marked
    // invalid is simply not set here.
    if (patch.vcaEnvValid)
        target.setEnvelope(0, patch.vcaEnv);
    if (patch.vcfEnvValid)
        target.setEnvelope(1, patch.vcfEnv);
    if (patch.modEnvValid)
        target.setEnvelope(2, patch.modEnv);
    target.setControl("bpm:mlfo", patch.lfoSync);
    target.setLfoKeyTrigger(patch.lfoKeyTrigger != 0);
    target.setControl("mlfo:rate", patch.lfoRate);
    target.setControl("mlfo:shape", patch.lfoShape);
    for (int row = 0; row < kPatchMatrixRows; ++row)
        target.setMatrixRow(row, patch.matrix[row]);

    // This uses the same table that gatherPatch reads, so applying and gathering cover the same
    // widgets in the same order.
    for (const PatchModuleControl& c : kPatchModuleControls)
        target.setControl(c.widget, patch.*(c.value));

    target.loadTimbres();
    target.resetTrails();
    target.sendMappedCcs();
}
