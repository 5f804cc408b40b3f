// The four-track page: its background picture and the FourTrack view on the page's tab.
#pragma once

#include <string>

class CountIn;
class FourTrack;
class Mutex;
class View;

// Main thread, once at start-up. With a page, adds the background picture and the
// FourTrack to it; without one (no tab yet) the FourTrack stands alone, still driving the
// engine. cachesRoot ends in "/".
FourTrack* buildFourTrackPage(View* page, const std::string& cachesRoot, Mutex* engineLock, CountIn* countIn);
