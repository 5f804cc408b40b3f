// Pictures that many widgets share, loaded once at start-up (App::init) so that widgets of one
// kind point at the same picture: the dot pictures of the line drawing (gfx's dotImage and
// dotPathImage), the envelope titles and zoom pictures, the button, toggle and record picture
// sets, and the two dial animations of the knobs. On high-density screens each is a sub-image
// of the interface atlas, so loading is a table look-up.
//
// Main thread. The pictures are never freed; a widget keeps the pointers it takes.
#pragma once

#include "gfx/Layout.h"

class Image;

// The four pictures of a two-state button: pressed while on, pressed while off, on, off.
struct ToggleImageSet {
    Image* pressedOn = nullptr;
    Image* pressedOff = nullptr;
    Image* on = nullptr;
    Image* off = nullptr;
};

struct WidgetImages {
    static constexpr int kDialFrames = 116;     // grey dial, "graphics/Dial/Dial%04d.png"
    static constexpr int kSoftDialFrames = 90;  // green dial, "graphics/SoftDial/SoftDial%04d.png"

    Image* envelopeTitles[3] = {};  // amplitude, filter, modulation envelope (layout 117 .. 119)
    // Large screen only (null on the small one): parameters, amplitude, filter, modulation.
    Image* envelopeZoom[4] = {};
    Image* blackButtonIn = nullptr;   // pressed
    Image* blackButtonOut = nullptr;  // normal
    ToggleImageSet red;               // toggles
    ToggleImageSet green;             // record toggles (Toggle::setImageSet style 1)
    Image* filterSwitchRight = nullptr;
    Image* filterSwitchLeft = nullptr;
    Image* dial[kDialFrames] = {};
    Image* softDial[kSoftDialFrames] = {};
};

extern WidgetImages widgetImages;

// Loads every shared picture, in a fixed order, for the screen of that class (0 = large,
// 1 = small) and sets dotImage and dotPathImage. A missing picture ends the program (Image).
void loadWidgetImages(DeviceClass deviceClass);
