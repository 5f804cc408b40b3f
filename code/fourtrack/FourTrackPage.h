// The four-track page: its background picture and the FourTrack view on the page's tab, and
// the pictures the page's rows share.
#pragma once

#include <string>
#include <vector>

class CountIn;
class FourTrack;
class Image;
class Mutex;
class View;

// Main thread, once at start-up. With a page, adds the background picture and the
// FourTrack to it; without one (no tab yet) the FourTrack stands alone, still driving the
// engine. workRoot (the instance's working folder) ends in "/".
FourTrack* buildFourTrackPage(View* page, const std::string& workRoot, Mutex* engineLock, CountIn* countIn);

// Level meter pictures, loaded by the page's load and kept for the life of the interface. The
// one set is never destroyed, so its pictures stay reachable until the process has ended.
struct FourTrackPictures {
    std::vector<Image*> stripMeters;   // 26 or 37 frames by device class
    std::vector<Image*> windowMeters;  // 26 frames of the track window's meters
};
extern FourTrackPictures& fourTrackPictures;

// Row geometry of the device class: space below the last row, row pitch, row height and the
// strip meter frames.
struct TrackRowGeometry {
    float below, pitch, height;
    int stripMeterCount;
};
TrackRowGeometry trackRowGeometry(int deviceClass);

// The recording time shown while a take grows: "recording: %.2f sec", or "min" from 60 s on.
void formatRecordingTime(double seconds, char out[48]);
