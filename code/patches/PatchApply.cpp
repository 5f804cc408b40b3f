// Applying a Patch in the fixed order, with its gates.
#include "patches/PatchTarget.h"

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
    if (target.pitchBendFromPreset() && patch.pitchBendRange)
        target.setPitchBendRange(*patch.pitchBendRange);

    target.setXy(patch.cursor, patch.path);

    target.setControl("scl:mono", patch.mono);
    // A file without legato (-1) turns legato on.
    target.setLegato(patch.legato != 0);
    target.setControl("scl:reset", patch.phaseReset);
    if (!target.scaleLocked() && patch.notesValid) {
        const int keys = target.keyCount();
        const bool rangeValid = patch.keyboardValid && patch.keyboardFirst >= 0 &&
                                patch.keyboardFirst + 4 <= patch.keyboardEnd && patch.keyboardEnd <= keys - 1;
        target.setScale(patch.notes, patch.keyboardFirst, patch.keyboardEnd, rangeValid);
    }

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

    struct Control {
        const char* name;
        float Patch::*value;
    };
    static const Control kModules[] = {
        {"fil:hp", &Patch::filterMode},     {"fil:cutoff", &Patch::filterCutoff},
        {"fil:res", &Patch::filterResonance}, {"fil:amt", &Patch::filterAmount},
        {"fil:drive", &Patch::filterDrive}, {"bpm:path", &Patch::pathSync},
        {"pth:ping", &Patch::pathMode},     {"pth:rate", &Patch::pathRate},
        {"bpm:orbit", &Patch::orbitSync},   {"lfo:rate", &Patch::orbitRate},
        {"lfo:amtx", &Patch::orbitXAmount}, {"lfo:amty", &Patch::orbitYAmount},
        {"amp:crush", &Patch::crush},       {"amp:drive", &Patch::thickDrive},
        {"uni:detune", &Patch::detune},     {"uni:num", &Patch::unison},
        {"bpm:delay", &Patch::delaySync},   {"del:time", &Patch::delayTime},
        {"del:feed", &Patch::delayFeedback}, {"del:mix", &Patch::delayMix},
    };
    for (const Control& c : kModules)
        target.setControl(c.name, patch.*(c.value));

    target.loadTimbres();
    target.resetTrails();
    target.sendMappedCcs();
}
