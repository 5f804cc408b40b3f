// AudioInfo: sample rate and buffer size text (see the header).
#include "ui/AudioInfo.h"

#include <cstdio>

#include "dsp/EngineRates.h"
#include "gfx/Graphics.h"
#include "ui/DrawColor.h"

void AudioInfo::draw(double)
{
    Graphics& g = *mainGraphics;
    DrawState& state = g.state();
    setDrawColor(_textColor);
    state.a = 1.0f;
    g.setFontSize(int(_fontSize));
    char line[48];
    // SR is cut to a whole number, so a rate of 44100.0 shows as 44100; snprintf shortens any line
    // longer than 47 characters instead of writing past the buffer.
    std::snprintf(line, sizeof line, "Sample Rate: %d Hz", int(SR));
    g.drawTextAligned(Point{0.0f, 0.0f}, line, true, true);
    std::snprintf(line, sizeof line, "Buffer Size: %d", N);
    g.drawTextAligned(Point{0.0f, 20.0f}, line, true, true);
}
