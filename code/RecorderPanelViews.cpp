// The RECORD panel's toggles and the host triggers behind the phrase recorder.
#include "RecorderPanelViews.h"

#include "AppInterface.h"
#include "ui/Toggle.h"

// Any of the three may be null; show, set and value then skip that toggle, and the slots are
// indexed by Control (kPlay, kRecord, kOverdub).
void RecorderPanelViews::setToggles(Toggle* play, Toggle* record, Toggle* overdub)
{
    _toggles[kPlay] = play;
    _toggles[kRecord] = record;
    _toggles[kOverdub] = overdub;
}

void RecorderPanelViews::show(Control toggle, bool on)
{
    // The value and its picture, without the callback.
    if (Toggle* view = _toggles[toggle]) {
        view->storeValue(on ? 1.0f : 0.0f);
        // The picture is switched directly here, so the toggle shows the new state even though no
        // callback ran.
        view->_currentImage = on ? view->_onImage : view->_offImage;
    }
}

void RecorderPanelViews::showBlink(int picture)
{
    Toggle* record = _toggles[kRecord];
    // Only the record toggle blinks; 0 leaves whatever picture it has, 1 gives its on picture and
    // any other nonzero value its off picture.
    if (record && picture != 0)
        record->_currentImage = picture == 1 ? record->_onImage : record->_offImage;
}

void RecorderPanelViews::set(Control toggle, bool on)
{
    // Unlike show, this goes through the toggle's own setValue.
    if (Toggle* view = _toggles[toggle])
        view->setValue(on ? 1.0f : 0.0f);
}

float RecorderPanelViews::value(Control toggle) const
{
    const Toggle* view = _toggles[toggle];
    // A missing toggle reads as off (0).
    return view ? view->value() : 0.0f;
}

// The host triggers go straight to the shell, with or without toggle views.
void RecorderPanelViews::hostPlay(bool on) { shellSetPlayTriggerState(on); }
void RecorderPanelViews::hostRecord(bool on) { shellSetRecordTriggerState(on); }
void RecorderPanelViews::hostOverdub(bool on) { shellSetOverdubTriggerState(on); }
