// The setup page: the sixth page of the tab bar. Four sub-pages (MIDI, presets, configuration,
// manual) over one another, of which one shows at a time, chosen by four invisible tab buttons
// laid over the page pictures' tabs.
//
// Main thread: built once by buildAllPages; the callbacks run from touches.
#pragma once

#include <string>

#include "ui/View.h"

// Sub-page k belongs to tab button k.
constexpr int kSetupSubPageCount = 4;

struct SetupPageViews {
    View* subPages[kSetupSubPageCount] = {};
    View* tabButtons[kSetupSubPageCount] = {};
};
// Filled by buildSetupPage (null before).
extern SetupPageViews setupPageViews;

// The page view at rect 162: the four sub-pages in order, then the four tab buttons.
View* buildSetupPage();

// Tab button k's frame on the current screen: element 163 moved down by k tab pitches.
ViewRect setupTabFrame(int k);
// The vertical distance between two tab buttons: 92 points on the small screen, 137 otherwise.
float setupTabPitch();

// The tab buttons: shows the sub-page of the calling button and hides the other three, then
// saves the configuration.
void setupTabCallback(View* view, const std::string& arg);
// View-manual button: releases the voices, then asks the shell to open the manual.
void viewManualCallback(View* view, const std::string& arg);
// Bluetooth button: asks the shell for its Bluetooth MIDI pairing panel.
void bluetoothMidiCallback(View* view, const std::string& arg);
