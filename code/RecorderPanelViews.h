// The RECORD panel's three toggles and the host's transport triggers, as the phrase recorder
// drives them. The panel builder hands over the toggle views; until it does (or for a view
// it does not build) the toggle is skipped and only the host triggers follow.
#pragma once

#include "dsp/PhraseRecorder.h"

class View;

class RecorderPanelViews : public RecorderPanel {
public:
    // Main thread, by the panel builder.
    void setToggles(View* play, View* record, View* overdub);

    void show(Toggle toggle, bool on) override;
    void set(Toggle toggle, bool on) override;
    float value(Toggle toggle) const override;
    void hostPlay(bool on) override;
    void hostRecord(bool on) override;
    void hostOverdub(bool on) override;

private:
    View* _toggles[3] = {};
};
