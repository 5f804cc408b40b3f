// Gathering the patch from the widgets (see the header).
#include "patches/PatchGather.h"

#include "dsp/Synth.h"
#include "ui/BPMButton.h"
#include "ui/Envelope.h"
#include "ui/ModMatrix.h"
#include "ui/ScaleSlider.h"
#include "ui/Window.h"
#include "ui/XYPad.h"

namespace {

// A missing widget reads as 0, so the patch silently holds 0 for it.
float valueOf(Window& window, const char* name)
{
    const View* view = window.findView(name);
    return view ? view->value() : 0.0f;
}

// When the widget is missing or is not an Envelope, out is left untouched and keeps whatever the
// caller's Patch held: zeros for a fresh Patch.
void gatherEnvelope(Window& window, const char* name, float (&out)[4])
{
    if (const auto* env = dynamic_cast<const Envelope*>(window.findView(name))) {
        out[0] = env->attack();
        out[1] = env->decay();
        out[2] = env->sustain();
        out[3] = env->release();
    }
}

} // namespace

// Values shown by widgets are read from the window, and engine state (names, bend range, path,
// legato, LFO retrigger) from the Synth's atomics. Each relaxed load is a read on its own, not a
// snapshot taken together with the others.
Patch gatherPatch(Window& window, const Synth& synth, const std::string& name)
{
    Patch patch;
    patch.name = name;
    for (int i = 0; i < kPatchTimbres; ++i)
        patch.timbres[i] = synth.timbreNames[i];

    // Without a BPMButton the tempo stays absent, and applying such a patch leaves the tempo
    // alone.
    if (const auto* tempo = dynamic_cast<const BPMButton*>(window.findView("pad:bpm")))
        patch.bpm = tempo->tempo();
    patch.volume = valueOf(window, "vol");
    patch.correction = valueOf(window, "scl:correction");
    patch.glide = valueOf(window, "scl:glide");
    // Without the slider, first and end stay 0 and the mask keeps its all-ones default, while
    // keyboardValid stays true.
    const auto* keyboard = dynamic_cast<const ScaleSlider*>(window.findView("scl:top"));
    if (keyboard) {
        patch.keyboardFirst = keyboard->_firstKey;
        patch.keyboardEnd = keyboard->_endKey;
        // Any nonzero entry becomes 1, so the mask holds only 0 and 1.
        for (int i = 0; i < 12; ++i)
            patch.notes[i] = keyboard->_keys.inScale[i] != 0 ? 1 : 0;
    }
    patch.pitchBendRange = synth.bendRangeIndex.load(std::memory_order_relaxed);

    if (const auto* pad = dynamic_cast<const XYPad*>(window.findView("pad:xy")))
        patch.cursor = PatchPoint{pad->originX(), pad->originY()};
    // pathSize() points are copied from the engine, and each point's z becomes the width.
    const int points = synth.pathSize();
    patch.path.reserve(size_t(points));
    for (int i = 0; i < points; ++i) {
        const XyPathPoint& p = synth.path[i];
        patch.path.push_back(PatchPathPoint{p.x.load(std::memory_order_relaxed), p.y.load(std::memory_order_relaxed),
                                            p.z.load(std::memory_order_relaxed)});
    }

    patch.mono = valueOf(window, "scl:mono");
    // Legato is written as 0 or 1, so a gathered patch never carries the missing marker -1.
    patch.legato = synth.legato.load(std::memory_order_relaxed) ? 1 : 0;
    patch.phaseReset = valueOf(window, "scl:reset");

    gatherEnvelope(window, kPatchEnvelopeWidgets[0], patch.vcaEnv);
    gatherEnvelope(window, kPatchEnvelopeWidgets[1], patch.vcfEnv);
    gatherEnvelope(window, kPatchEnvelopeWidgets[2], patch.modEnv);
    patch.lfoSync = valueOf(window, "bpm:mlfo");
    patch.lfoKeyTrigger = synth.lfoRestart.load(std::memory_order_relaxed) ? 1 : 0;
    patch.lfoRate = valueOf(window, "mlfo:rate");
    patch.lfoShape = valueOf(window, "mlfo:shape");

    // Without the matrix, rows keep empty texts and zero amounts. A missing amount cell also reads
    // as 0.
    if (const auto* matrix = dynamic_cast<const ModMatrix*>(window.findView("matrix"))) {
        for (int r = 0; r < kPatchMatrixRows; ++r) {
            PatchMatrixRow& row = patch.matrix[r];
            row.src = std::string(matrix->cellText(r, 0));
            row.srcAmount = matrix->cell(r, 1) ? matrix->cell(r, 1)->value() : 0.0f;
            row.ctl = std::string(matrix->cellText(r, 2));
            row.ctlAmount = matrix->cell(r, 3) ? matrix->cell(r, 3)->value() : 0.0f;
            row.dst = std::string(matrix->cellText(r, 4));
        }
    }

    for (const PatchModuleControl& control : kPatchModuleControls)
        patch.*control.value = valueOf(window, control.widget);
    return patch;
}
