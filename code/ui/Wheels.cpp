// PitchWheel and ModWheel: touches, MIDI out and drawing (see the header).
#include "ui/Wheels.h"

#include <algorithm>
#include <cmath>

#include "dsp/MidiOutSink.h"
#include "dsp/Synth.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"

namespace {
// The app's MIDI output; null sends nothing.
MidiOutSink* midiOutput()
{
    // Null when there is no synth, or when the synth gives no MIDI output.
    return mainSynth ? mainSynth->midiOut() : nullptr;
}
} // namespace

Wheel::~Wheel()
{
    // _down stays null for the mod wheel, and deleting null does nothing.
    delete _up;
    delete _down;
}

void Wheel::jumpTo(float t)
{
    // The target is stored first, so an engine that reads the new count with acquire order also
    // sees this target.
    setTarget(t);
    // Release: the engine that sees the new count also sees the new target.
    _jumps.fetch_add(1, std::memory_order_release);
}

void Wheel::drawPicture(Image* picture, Point p)
{
    // The alpha follows the engine's applied value, not the finger: a shown bend of -0.5 draws at
    // 0.45. setValue runs on every draw, so the callback fires once per frame.
    const float shown = shownValue();
    if (picture) {
        mainGraphics->state().a = std::fabs(0.9f * shown);
        picture->draw(p);
    }
    setValue(shown);
}

void Wheel::loadPictures(const char* upPath, const char* downPath)
{
    _backgroundColor = ViewColor{0.7f, 0.7f, 0.7f};
    // Each load deletes the previous pictures and loads them again.
    delete _up;
    delete _down;
    _up = new Image(std::string(upPath));
    _down = downPath ? new Image(std::string(downPath)) : nullptr;
}

// ---- PitchWheel ----

float PitchWheel::bendAt(float y)
{
    // With a frame height of 180 the span is 160. At y = 12, t = 0 and b = 16383 (low 0x7F, high
    // 0x7F), returning 1. At y = 172, b = 0, returning -1. At y = 92, b = 8191, returning about 0.
    // The max keeps frames 21 or less high from dividing by zero or a negative span.
    const float t = std::clamp((y - 12.0f) / std::max(_frame.h - 20.0f, 1.0f), 0.0f, 1.0f);
    const float u = 1.0f - t; // the top of the strip bends up fully
    const int b = int(u * 16383.0f);
    if (MidiOutSink* out = midiOutput())
        out->sendChannelMessage(0xE0, b & 0x7F, b >> 7, MidiOutSink::kNow);
    return 2.0f * u - 1.0f;
}

void PitchWheel::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    // A jump, so the engine sets its smoother to the touched bend instead of gliding there from
    // the last one.
    jumpTo(bendAt(local.y));
}

void PitchWheel::onTouchMove(int, double, Point local, const TouchInfo&)
{
    setTarget(bendAt(local.y));
}

void PitchWheel::onTouchEnd(int, double, Point, const TouchInfo&)
{
    // The engine glides back to zero, while MIDI receives the centre at once.
    setTarget(0.0f);
    if (MidiOutSink* out = midiOutput())
        out->sendChannelMessage(0xE0, 0, 0x40, MidiOutSink::kNow); // centre, 8192
}

void PitchWheel::draw(double)
{
    // A positive shown value draws the up picture near the top; zero or a negative value draws the
    // down picture at y = 81.
    drawPicture(shownValue() > 0.0f ? _up : _down, shownValue() > 0.0f ? Point{1.0f, 2.0f} : Point{1.0f, 81.0f});
}

void PitchWheel::load()
{
    loadPictures("graphics/UI/PitchUp.png", "graphics/UI/PitchDown.png");
}

// ---- ModWheel ----

float ModWheel::modulationAt(float y)
{
    // With a frame height of 120 the span is 60. At y = 30, u = 1 and CC 127 is sent. At y = 90, u
    // = 0. At y = 60, u = 0.5, and int(63.5) sends 63.
    const float u = 1.0f - std::clamp((y - 30.0f) / std::max(_frame.h - 60.0f, 1.0f), 0.0f, 1.0f);
    if (MidiOutSink* out = midiOutput())
        out->sendControlChange(1, int(u * 127.0f), MidiOutSink::kNow);
    return u;
}

void ModWheel::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    jumpTo(modulationAt(local.y));
}

void ModWheel::onTouchMove(int, double, Point local, const TouchInfo&)
{
    setTarget(modulationAt(local.y));
}

void ModWheel::draw(double)
{
    drawPicture(_up, Point{2.0f, 3.0f});
}

void ModWheel::load()
{
    loadPictures("graphics/UI/ModUp.png", nullptr);
}
