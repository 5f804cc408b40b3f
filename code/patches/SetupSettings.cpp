// The setup page's settings outside its widgets.
#include "patches/SetupSettings.h"

int midiChanIn = 0;
int midiChanOut = 0;
bool scopeEnabled = true;
bool beepEnabled = true;
