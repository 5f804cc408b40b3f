// The four-track's menus: the clip menu with its hue slider, the project menu, each track's
// menu, and where the menus opened by code are placed. Main thread.
#pragma once

#include "gfx/Point.h"

class Clip;
class FourTrack;
class Popup;
class Track;
class VSlider;

struct FourTrackMenus {
    Popup* clipMenu = nullptr;
    VSlider* clipColourSlider = nullptr;
    Popup* projectMenu = nullptr;
};
// The menus of the one four-track page (null until its load built them).
extern FourTrackMenus fourTrackMenus;

// The clip menu (items "Cut" ... "AudioCopy", hue slider and colour strip) and the project
// menu, added to the page off screen.
void addFourTrackMenus(FourTrack* page);
// The track menu ("Load Clip", "Paste Clip", "Clear Track", "AudioPaste") on layout rect 139.
Popup* addTrackMenu(Track* track);

// Opens the clip menu for clip: its top-left 40 points left of and 90 points above the touch
// point on the screen; the hue slider shows the clip's hue without calling back.
void openClipMenu(Clip* clip, Point screenPoint);
// Opens the project menu at layout point 157 of the page.
void openProjectMenu();
// The slider's value and caret for value v (1 at the top), as a drag would leave them; no
// callback.
void showSliderValue(VSlider* slider, float v);
