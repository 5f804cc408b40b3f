// LoopMarker: one of a track's two loop handles; its position (bars) bounds the loop.
// Main thread writes the position under the engine lock; the audio thread reads it.
#pragma once

#include "ui/View.h"

class LoopMarker : public View {
public:
    explicit LoopMarker(float bars) : View(ViewRect{}), position(bars) {}
    float position;
};
