// The settings of the setup page that live outside its widgets: the setup page's callbacks
// (screens/SetupCallbacks.h) set them, the settings file (Configuration.h) reads and writes
// them. Main thread.
#pragma once

extern int midiChanIn;     // 0 Omni, 1..16 that channel, 17 MPE
extern int midiChanOut;    // 0..15 (MIDI channel 1..16)
extern bool scopeEnabled;  // the XY pad draws the output scope
extern bool beepEnabled;   // the count-in beeps are heard
