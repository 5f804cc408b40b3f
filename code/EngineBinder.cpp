// Resolving the engine's views (see the header).
#include "EngineBinder.h"

#include "dsp/EngineBinding.h"
#include "dsp/Synth.h"
#include "ui/BPMButton.h"
#include "ui/ModMatrix.h"
#include "ui/TableWithCategories.h"
#include "ui/Wheels.h"
#include "ui/Window.h"
#include "ui/XYPad.h"

EngineViews findEngineViews(Window& window)
{
    EngineViews views;
    views.tempo = dynamic_cast<BPMButton*>(window.findView("pad:bpm"));
    views.delaySync = window.findView("bpm:delay");
    views.lfoSync = window.findView("bpm:mlfo");
    views.pitch = dynamic_cast<PitchWheel*>(window.findView("pit"));
    views.modulation = dynamic_cast<ModWheel*>(window.findView("mod"));
    views.hold = window.findView("scl:hold");
    views.matrix = dynamic_cast<ModMatrix*>(window.findView("matrix"));
    views.pad = dynamic_cast<XYPad*>(window.findView("pad:xy"));
    views.timbres = dynamic_cast<TableWithCategories*>(window.findView("pad:tab"));
    return views;
}

EngineBinding engineBindingFor(const EngineViews& views, EngineUiSink* ui)
{
    EngineBinding binding;
    if (views.tempo)
        binding.tempo = views.tempo->tempoPointer();
    if (views.delaySync)
        binding.delaySync = views.delaySync->valuePointer();
    if (views.lfoSync)
        binding.lfoSync = views.lfoSync->valuePointer();
    if (views.pitch) {
        binding.pitchWheel = views.pitch->targetPointer();
        binding.pitchWheelJumps = views.pitch->jumpPointer();
    }
    if (views.modulation) {
        binding.modWheel = views.modulation->targetPointer();
        binding.modWheelJumps = views.modulation->jumpPointer();
    }
    binding.matrix = views.matrix;
    binding.pad = views.pad;
    binding.ui = ui;
    return binding;
}

namespace {
// Four rows that route nothing: the matrix step while no matrix widget exists, so the fixed
// pitch-bend route (MIDI pitch bend with a bend range) still moves the voices.
class EmptyModMatrix : public ModMatrixRows {
public:
    void readRows(ModMatrixRow out[kNumModRows]) const override
    {
        for (int i = 0; i < kNumModRows; ++i)
            out[i] = ModMatrixRow{};
    }
};
EmptyModMatrix emptyModMatrix;
} // namespace

EngineViews bindEngine(Synth& synth, Window& window, EngineUiSink* ui)
{
    const EngineViews views = findEngineViews(window);
    EngineBinding binding = engineBindingFor(views, ui);
    // The matrix and the XY pad: the window's widgets, else what was bound before (tests bind
    // their own), else the empty matrix.
    if (!binding.matrix)
        binding.matrix = synth.binding().matrix ? synth.binding().matrix : &emptyModMatrix;
    if (!binding.pad)
        binding.pad = synth.binding().pad;
    if (views.pad)
        views.pad->bindEngine(&synth, window);
    if (views.timbres)
        synth.setTimbreFinder(views.timbres);
    synth.bind(binding);
    return views;
}
