// AudioInfo ("audio:info", setup page): the engine's sample rate and buffer size as two lines
// of text. Main thread; reads the rate globals.
#pragma once

#include "ui/View.h"

class AudioInfo : public View {
public:
    using View::View;
    void draw(double frameTime) override;
    void load() override {}
};
