// Artwork generator: every picture of the interface as a size in points and a drawing function.
#pragma once

#include "Canvas.h"

#include <functional>
#include <map>
#include <string>

namespace art {

struct Picture {
    int w = 0;  // size in points at 1x (the loose picture's pixel size)
    int h = 0;
    // The high-density version differs from the 1x one where the program places the two
    // differently: it gains transparent room on the left/top (padLeft2x, padTop2x) or loses
    // the first cropLeft2x points on the left.
    int padLeft2x = 0;
    int padTop2x = 0;
    int cropLeft2x = 0;
    std::function<void(Canvas&)> draw;

    int w2x() const { return w + padLeft2x - cropLeft2x; }
    int h2x() const { return h + padTop2x; }
};

// Keys are atlas keys without "@2x" (also the loose picture's file name without ".png").
std::map<std::string, Picture> buildCatalogue();

// --- drawing families (ArtControls.cpp, ArtPages.cpp) ---
enum class Lamp { None, Green, Red };

struct ButtonLook {
    bool pressed = false;
    bool lit = false;
    Lamp lamp = Lamp::Green;
    std::string label;       // drawn on the cap; empty for none
    std::string subLabel;    // second line, smaller
    double labelSize = 11;
    bool ledLeft = false;    // LED at the left of the label instead of above it
    bool dark = false;       // black cap (momentary action buttons)
};

void drawButton(Canvas& c, double w, double h, const ButtonLook& look);
void drawDial(Canvas& c, double size, double t, bool green);
void drawKey(Canvas& c, double w, double h, bool black);
void drawKeyGlow(Canvas& c, double w, double h, bool black);
void drawMeter(Canvas& c, double w, double h, int lit, int cells);
void drawBattery(Canvas& c, double w, double h, int level);
void drawScaleKey(Canvas& c, double w, double h, bool on);
void drawFlag(Canvas& c, double w, double h, double stemX, bool atTop, bool pointRight, Rgb colour);
void drawNowPointer(Canvas& c, double w, double h);
void drawSoftDot(Canvas& c, double w, double h, double radius, Rgb colour);
void drawRing(Canvas& c, double w, double h, double radius, double width, Rgb colour, bool cross);
void drawTransportIcon(Canvas& c, double w, double h, const std::string& which, bool on);
void drawWheelPicture(Canvas& c, double w, double h, bool up, bool full);
void drawHueStrip(Canvas& c, double w, double h);
void drawModuleLabel(Canvas& c, double w, double h, const std::string& name, bool up);

}  // namespace art
