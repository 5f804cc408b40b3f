// The RECORD panel's three toggles and the host's transport triggers, as the phrase recorder
// drives them. The panel builder hands over the toggle views; until it does (or for a view
// it does not build) the toggle is skipped and only the host triggers follow.
#pragma once

#include "dsp/PhraseRecorder.h"

class Toggle;

class RecorderPanelViews : public RecorderPanel {
public:
    // Main thread, by the panel builder.
    void setToggles(Toggle* play, Toggle* record, Toggle* overdub);
    // Main thread, every frame: the record toggle blinks while the recorder is armed or
    // records (1: its on picture, 2: its off picture; 0: no blink).
    void showBlink(int picture);

    void show(Control toggle, bool on) override;
    void set(Control toggle, bool on) override;
    float value(Control toggle) const override;
    void hostPlay(bool on) override;
    void hostRecord(bool on) override;
    void hostOverdub(bool on) override;

private:
    Toggle* _toggles[3] = {};
};
