// The app's engine sink and binder.
#include "AppEngineUi.h"

#include "AppInterface.h"
#include "dsp/Synth.h"
#include "ui/Window.h"

void AppEngineUi::holdChanged(bool on) { shellSetHoldTriggerState(on); }

void AppEngineUi::programChangeRequested(int program) { programRequest.post(program); }

void EmptyModMatrix::readRows(ModMatrixRow out[kNumModRows]) const
{
    for (int i = 0; i < kNumModRows; ++i)
        out[i] = ModMatrixRow{};
}

void bindEngine(Synth& synth, Window& window, AppEngineUi& ui, EmptyModMatrix& emptyMatrix)
{
    EngineBinding binding = synth.binding();
    binding.ui = &ui;
    auto* matrix = dynamic_cast<ModMatrixRows*>(window.findView("matrix"));
    binding.matrix = matrix ? matrix : &emptyMatrix;
    binding.pad = dynamic_cast<XyPadModulator*>(window.findView("pad:xy"));
    synth.bind(binding);
}
