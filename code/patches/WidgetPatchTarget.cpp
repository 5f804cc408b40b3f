// Applying a patch to the app's widgets and engine (see the header).
#include "patches/WidgetPatchTarget.h"

#include "dsp/Synth.h"
#include "patches/PatchGather.h"
#include "ui/BPMButton.h"
#include "ui/Envelope.h"
#include "ui/ModMatrix.h"
#include "ui/ScaleEditor.h"
#include "ui/ScaleSlider.h"
#include "ui/Switch.h"
#include "ui/Window.h"
#include "ui/XYPad.h"

// While this stays null, sendMappedCcs does nothing.
WidgetPatchTarget::MappedCcSender WidgetPatchTarget::sendAllMappedCcs = nullptr;

bool WidgetPatchTarget::scaleLocked() const { return _synth.scaleLock.load(std::memory_order_relaxed); }

bool WidgetPatchTarget::pitchBendFromPreset() const
{
    return _synth.loadPitchBendFromPreset.load(std::memory_order_relaxed);
}

int WidgetPatchTarget::keyCount() const
{
    const auto* keyboard = dynamic_cast<const ScaleSlider*>(_window.findView("scl:top"));
    // Without the keyboard widget the count is 0.
    return keyboard ? keyboard->_keys.count : 0;
}

void WidgetPatchTarget::resetBeforeApply()
{
    // Every voice released and the held notes emptied, as the panic control does, without MIDI:
    // re-stating the mono mode queues exactly that between two blocks.
    _synth.setMono(_synth.mono.load(std::memory_order_relaxed));
    // Each reset goes through the widget's setValue, so its callback runs as it would for a user's
    // touch.
    setControl("vol", 1.0f);
    setControl("mod", 0.0f);
    setControl("scl:reset", 1.0f);
    setControl("fil:hp", 0.0f);
}

void WidgetPatchTarget::setTimbreNames(const std::string (&names)[kPatchTimbres])
{
    // Only the names are stored; the engine takes them up when loadTimbres runs later.
    for (int i = 0; i < kPatchTimbres; ++i)
        _synth.timbreNames[i] = names[i];
}

void WidgetPatchTarget::setTempo(float bpm)
{
    if (auto* tempo = dynamic_cast<BPMButton*>(_window.findView("pad:bpm")))
        tempo->setTempo(bpm);
}

void WidgetPatchTarget::setControl(const char* name, float value)
{
    if (View* view = _window.findView(name))
        view->setValue(value);
}

void WidgetPatchTarget::setPitchBendRange(int index) { setControl("setup:bend", float(index)); }

void WidgetPatchTarget::setXy(const std::optional<PatchPoint>& origin, const std::vector<PatchPathPoint>& path)
{
    auto* pad = dynamic_cast<XYPad*>(_window.findView("pad:xy"));
    // The origin moves only when the patch has one and the pad exists, but the engine's path is
    // cleared in every case: an empty path leaves no path at all.
    if (origin && pad)
        pad->jumpOrigin(origin->x, origin->y);
    _synth.clearPath();
    for (const PatchPathPoint& p : path)
        if (!_synth.appendPathPoint(p.x, p.y, p.width))
            break;
}

void WidgetPatchTarget::setLegato(bool on)
{
    _synth.setLegato(on);
    if (View* view = _window.findView("scl:legato"))
        view->storeValue(on ? 1.0f : 0.0f);
}

void WidgetPatchTarget::setScale(const int (&notes)[12], int firstKey, int endKey, bool keyRangeValid)
{
    auto* keyboard = dynamic_cast<ScaleSlider*>(_window.findView("scl:top"));
    auto* editor = dynamic_cast<ScaleEditor*>(_window.findView("scl:state"));
    if (keyboard)
        for (int i = 0; i < 12; ++i)
            keyboard->_keys.inScale[i] = notes[i] != 0 ? 1 : 0;
    if (editor)
        for (int i = 0; i < 12; ++i)
            if (Switch* s = editor->noteSwitch(i))
                s->setValue(float(notes[i]));
    // Without the keyboard the key range is left alone.
    if (!keyboard)
        return;
    keyboard->_keys.rebuild();
    // The default range comes first, so an invalid range from the patch, or one the keyboard
    // refuses, ends at the default; fitKeyRange then runs in every case.
    keyboard->resetKeyRange();
    if (keyRangeValid && !keyboard->setKeyRange(firstKey, endKey))
        keyboard->resetKeyRange();
    keyboard->fitKeyRange();
}

void WidgetPatchTarget::setEnvelope(int which, const float (&stages)[4])
{
    // Only 0, 1 and 2 index kPatchEnvelopeWidgets; any other value is ignored.
    if (which < 0 || which > 2)
        return;
    if (auto* env = dynamic_cast<Envelope*>(_window.findView(kPatchEnvelopeWidgets[which])))
        env->setValue(stages[0], stages[1], stages[2], stages[3]);
}

void WidgetPatchTarget::setLfoKeyTrigger(bool on) { setControl("mlfo:reset", on ? 1.0f : 0.0f); }

void WidgetPatchTarget::setMatrixRow(int row, const PatchMatrixRow& cells)
{
    auto* matrix = dynamic_cast<ModMatrix*>(_window.findView("matrix"));
    if (!matrix)
        return;
    matrix->setCellText(row, 0, cells.src);
    matrix->setCellValue(row, 1, cells.srcAmount);
    matrix->setCellText(row, 2, cells.ctl);
    matrix->setCellValue(row, 3, cells.ctlAmount);
    matrix->setCellText(row, 4, cells.dst);
}

void WidgetPatchTarget::loadTimbres() { _synth.loadTimbres(); }

void WidgetPatchTarget::resetTrails()
{
    auto* pad = dynamic_cast<XYPad*>(_window.findView("pad:xy"));
    if (!pad)
        return;
    // Emptied, and the next point starts a new stroke (no smoothing from the old one).
    _synth.eventMutex().lock();
    for (int v = 0; v < XYPad::kVoices; ++v) {
        pad->trail(v).clear();
        // The flag makes the voice's next point start a new stroke instead of joining the cleared
        // one.
        _synth.voices[v].trailNewStroke = true;
    }
    _synth.eventMutex().unlock();
}

void WidgetPatchTarget::sendMappedCcs()
{
    if (sendAllMappedCcs)
        sendAllMappedCcs();
}
