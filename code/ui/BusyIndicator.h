// BusyIndicator ("rec:busy", "rec:play"): the phrase recorder's progress as an arc of radius 21
// around a layout point; the value (0..1) is written every frame by the recorder's progress
// update. At 1 the arc closes the circle. Main thread.
#pragma once

#include "ui/View.h"

class BusyIndicator : public View {
public:
    static constexpr int kPoints = 64;
    static constexpr float kRadius = 21.0f;

    using View::View;

    // Queues one path of up to 64 points (screen coordinates); an indicator of another name,
    // or at value 0, queues nothing.
    void draw(double frameTime) override;
    void load() override {}
};
