// The RECORD panel's toggles and the host triggers behind the phrase recorder.
#include "RecorderPanelViews.h"

#include "AppInterface.h"
#include "ui/View.h"

void RecorderPanelViews::setToggles(View* play, View* record, View* overdub)
{
    _toggles[kPlay] = play;
    _toggles[kRecord] = record;
    _toggles[kOverdub] = overdub;
}

void RecorderPanelViews::show(Toggle toggle, bool on)
{
    // The value without the callback; the toggles show their on or off picture by value.
    if (View* view = _toggles[toggle])
        view->storeValue(on ? 1.0f : 0.0f);
}

void RecorderPanelViews::set(Toggle toggle, bool on)
{
    if (View* view = _toggles[toggle])
        view->setValue(on ? 1.0f : 0.0f);
}

float RecorderPanelViews::value(Toggle toggle) const
{
    const View* view = _toggles[toggle];
    return view ? view->value() : 0.0f;
}

void RecorderPanelViews::hostPlay(bool on) { shellSetPlayTriggerState(on); }
void RecorderPanelViews::hostRecord(bool on) { shellSetRecordTriggerState(on); }
void RecorderPanelViews::hostOverdub(bool on) { shellSetOverdubTriggerState(on); }
