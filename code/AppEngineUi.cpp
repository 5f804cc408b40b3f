// AppEngineUi: the engine's changes forwarded to the interface (see the header).
#include "AppEngineUi.h"

#include "AppInterface.h"
#include "ui/BPMButton.h"
#include "ui/Wheels.h"

void AppEngineUi::showWheelValues(float modulation, float bend)
{
    // Only a visible wheel shows what the engine applies.
    if (_views.modulation && _views.modulation->alpha() != 0.0f)
        _views.modulation->showValue(modulation);
    if (_views.pitch && _views.pitch->alpha() != 0.0f)
        _views.pitch->showValue(bend);
}

void AppEngineUi::holdChanged(bool on)
{
    if (_views.hold)
        _views.hold->storeValue(on ? 1.0f : 0.0f);
    shellSetHoldTriggerState(on);
}

void AppEngineUi::clockTick(double timestamp)
{
    if (_views.tempo)
        _views.tempo->onClockTick(timestamp);
}

void AppEngineUi::clockStart()
{
    if (_views.tempo)
        _views.tempo->onClockStart();
}

void AppEngineUi::clockStop()
{
    if (_views.tempo)
        _views.tempo->onClockStop();
}

void AppEngineUi::programChangeRequested(int program) { programRequest.post(program); }
