// The red MIDI-learn captions of parameters that have no widget of their own (the XY pad's
// origin, the envelope stages): made once by their widget, shown only in MIDI-learn mode.
#pragma once

#include "ui/View.h"

// A caption view named `name` (a mappable parameter), alpha 0, white. The caller adds it as a
// child and registers it with Window::addMidiLearnView. Main thread.
View* makeLearnLabel(const char* name, const char* caption, const ViewRect& frame);
