// AppEngineUi: the engine's changes forwarded to the interface (see the header).
#include "AppEngineUi.h"

#include "AppInterface.h"
#include "screens/CcParams.h"
#include "screens/MidiLights.h"
#include "ui/BPMButton.h"
#include "ui/MultiBox.h"
#include "ui/Wheels.h"
#include "ui/Window.h"

// Each wheel is checked on its own, so a hidden modulation wheel skips its value while a visible
// pitch wheel still shows the bend.
void AppEngineUi::showWheelValues(float modulation, float bend)
{
    // Only a visible wheel shows what the engine applies.
    if (_views.modulation && _views.modulation->alpha() != 0.0f)
        _views.modulation->showValue(modulation);
    if (_views.pitch && _views.pitch->alpha() != 0.0f)
        _views.pitch->showValue(bend);
}

void AppEngineUi::clockTick(double timestamp)
{
    // Views left unset when the engine was bound stay null, so without a tempo button the tick,
    // start and stop are dropped.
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

// Only the controller number and value are queued; the channel is discarded, so CC 7 from channel
// 1 and channel 10 queues alike.
void AppEngineUi::controlChange(int, int controller, int value)
{
    incomingCcQueue.push(controller, value);
}

void AppEngineUi::midiInActivity()
{
    flashMidiIn();
}

void AppEngineUi::holdChanged(bool on)
{
    shellSetHoldTriggerState(on);
    if (_views.hold)
        _views.hold->storeValue(on ? 1.0f : 0.0f);
}

void AppEngineUi::programChangeRequested(int program) { programRequest.post(program); }

void AppEngineUi::bendRangeFromRpn() { _bendRangeFromRpn.store(true, std::memory_order_release); }

void AppEngineUi::showBendRangeFromRpn(Window& window)
{
    // The exchange clears the mark as it reads it, so two RPN ranges between frames rename the
    // caption once.
    if (!_bendRangeFromRpn.exchange(false, std::memory_order_acquire))
        return;
    // If the view is missing or not a MultiBox, the mark is still used up and nothing is shown.
    if (auto* box = dynamic_cast<MultiBox*>(window.findView("setup:bend")))
        box->_caption = "RPN";
}
