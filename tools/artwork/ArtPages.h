// Artwork generator: the large pictures — body, page backgrounds, module panels, bars and headers.
#pragma once

#include "Canvas.h"

#include <string>

namespace art {

// Device class: 0 = the 1366 x 1024 point screen ("Pro_" pictures), 1 = the 1024 x 768 one.
void drawBody(Canvas& c, int deviceClass);
void drawXyBackground(Canvas& c, int deviceClass);
void drawModBackground(Canvas& c, int deviceClass);
void drawEnvDisplay(Canvas& c, const std::string& title);
void drawScaleBackground(Canvas& c, int deviceClass);
void drawFourTrackBackground(Canvas& c, int deviceClass);
void drawTimbresBackground(Canvas& c);
// sub: 0 MIDI, 1 presets, 2 configuration, 3 manual.
void drawSetupBackground(Canvas& c, int deviceClass, int sub);
// module: "Filter", "Delay", "Path", "Thick", "Record", "Orbit".
void drawModulePanel(Canvas& c, int deviceClass, const std::string& module);
void drawTabBar(Canvas& c, int deviceClass, int litTab);
void drawMatrixHeader(Canvas& c, int deviceClass, int litSlot);
void drawZoomTitle(Canvas& c, const std::string& title);
void drawZoomParams(Canvas& c);
void drawModStrips(Canvas& c, int deviceClass);
void drawFloatingWindow(Canvas& c);

// Page background sizes in points.
constexpr int kBackgroundW1 = 660, kBackgroundH1 = 378;
constexpr int kBackgroundW0 = 867, kBackgroundH0 = 532;

}  // namespace art
