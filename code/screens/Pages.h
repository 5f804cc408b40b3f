// The synth pages: one builder per page, each returning its page view (a plain view at the
// page's rect that draws nothing itself), and buildAllPages, which makes the whole interface.
//
// Main thread, once, from App::init after the root window (mainWindow), the widget pictures,
// the scale table (mainScaleTable) and the engine (mainSynth) exist, and before audio starts.
#pragma once

class View;

// The pages of the tab bar, in tab order.
View* buildXyPadPage();
View* buildTimbrePage();
View* buildModPage();
View* buildScalePage();

// A page view: a plain view at layout rect `rectId` that draws nothing itself.
View* makePage(int rectId);

// Builds the main page, the tab bar with its six pages, the module tab groups and panels and
// the shared popups into mainWindow, in drawing and touch order.
void buildAllPages();
