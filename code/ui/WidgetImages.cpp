// Shared widget pictures: the loading order of start-up.
#include "ui/WidgetImages.h"

#include <cstdio>

#include "gfx/Graphics.h"
#include "gfx/Image.h"

// Every pointer starts null until loadWidgetImages fills it.
WidgetImages widgetImages;

namespace {
// Each call makes a separate Image, which is never freed.
Image* load(const char* path) { return new Image(std::string(path)); }

// The arguments follow the struct's order. In the paths, "In" marks the pressed pictures and "Out"
// the normal ones.
void loadSet(ToggleImageSet& set, const char* pressedOn, const char* pressedOff, const char* on, const char* off)
{
    set.pressedOn = load(pressedOn);
    set.pressedOff = load(pressedOff);
    set.on = load(on);
    set.off = load(off);
}

// The pattern takes the frame index, so frame 7 of the dial reads "graphics/Dial/Dial0007.png".
// snprintf cuts any path longer than 63 characters.
template <int N>
void loadFrames(Image* (&frames)[N], const char* pattern)
{
    char path[64];
    for (int i = 0; i < N; ++i) {
        std::snprintf(path, sizeof path, pattern, i);
        frames[i] = load(path);
    }
}
} // namespace

void loadWidgetImages(DeviceClass deviceClass)
{
    WidgetImages& w = widgetImages;
    // Loaded first: these two are gfx's globals and are not members of widgetImages.
    dotImage = load("graphics/Misc/Dot.png");
    dotPathImage = load("graphics/Misc/DotPath.png");

    const Layout layout(deviceClass);
    // Layout picture numbers 117, 118 and 119 give the amplitude, filter and modulation titles.
    for (int i = 0; i < 3; ++i)
        w.envelopeTitles[i] = new Image(layout.imagePath(117 + i));

    // Class 0 is the large screen. The small one sets each zoom pointer to null, which also
    // overwrites any pointer left by an earlier call.
    if (deviceClass == 0) {
        w.envelopeZoom[0] = load("graphics/UI/ModMatrix/Pro_ModZoomParams.png");
        w.envelopeZoom[1] = load("graphics/UI/ModMatrix/Pro_ModZoomTitleAmp.png");
        w.envelopeZoom[2] = load("graphics/UI/ModMatrix/Pro_ModZoomTitleFilter.png");
        w.envelopeZoom[3] = load("graphics/UI/ModMatrix/Pro_ModZoomTitleMod.png");
    } else {
        for (Image*& zoom : w.envelopeZoom)
            zoom = nullptr;
    }

    w.blackButtonIn = load("graphics/UI/Modules/Buttons/BlackButtonIn.png");
    w.blackButtonOut = load("graphics/UI/Modules/Buttons/BlackButtonOut.png");
    loadSet(w.red, "graphics/UI/Modules/Buttons/RedInOn.png", "graphics/UI/Modules/Buttons/RedInOff.png",
            "graphics/UI/Modules/Buttons/RedOutOn.png", "graphics/UI/Modules/Buttons/RedOutOff.png");
    loadSet(w.green, "graphics/UI/Modules/Record/GreenInOn.png", "graphics/UI/Modules/Record/GreenInOff.png",
            "graphics/UI/Modules/Record/GreenOutOn.png", "graphics/UI/Modules/Record/GreenOutOff.png");
    w.filterSwitchRight = load("graphics/UI/Modules/Filter/RightSwitch.png");
    w.filterSwitchLeft = load("graphics/UI/Modules/Filter/LeftSwitch.png");

    // The atlas holds one frame more of each dial; the knobs use these counts.
    loadFrames(w.dial, "graphics/Dial/Dial%04d.png");
    // The dial takes frames 0 to 115 and the soft dial frames 0 to 89, matching kDialFrames and
    // kSoftDialFrames.
    loadFrames(w.softDial, "graphics/SoftDial/SoftDial%04d.png");
}
