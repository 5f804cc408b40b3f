// The setup page: the sixth page of the tab bar. Four sub-pages (MIDI, presets, configuration,
// manual) over one another, of which one shows at a time, chosen by four invisible tab buttons
// laid over the page pictures' tabs.
//
// Main thread: built once by buildAllPages; the callbacks run from touches.
#pragma once

#include "ui/View.h"

// The page view at rect 162: the four sub-pages in order, then the four tab buttons; fills
// setupSubPages and setupTabButtons (SetupCallbacks.h).
View* buildSetupPage();

// Tab button k's frame on the current screen: element 163 moved down by k tab pitches.
ViewRect setupTabFrame(int k);
// The vertical distance between two tab buttons: 92 points on the small screen, 137 otherwise.
float setupTabPitch();


// The dark inside of the MIDI sub-page's picture, in the sub-page's points (what the port
// messages must stay within).
ViewRect midiPanelInside();
// Makes v (a Table) one of the MIDI sub-page's two port lists: black, opaque, 6 rows on the
// large screen and 4 otherwise, a name too long for its row shortened in its middle.
void setUpPortList(View* v);
// Makes v the port message line `line` (0 input, 1 output) of the MIDI sub-page: its place,
// type size and colour.
void placePortStatusLine(View* v, int line);
// How wide a port message may be drawn: the panel's inside less a margin on each side; 0
// before the screen is known (no limit).
float portMessageRoom();
