// Whether the build's bundle holds what a full start of the app draws (the UI typeface and the
// battery pictures); the app ends at a missing picture, so runs without them are skipped.
#pragma once

#include "gfx/Image.h"
#include "util/FileSystem.h"

#include <string>

inline std::string missingBundleContent() {
  std::string assets(TESSARO_BUNDLE_DIR);
  assets.append("assets/");
  std::string font = assets;
  font.append("graphics/Font/UIFont.otf");
  if (!pathIsFile(font)) return font;
  std::string battery = assets;
  battery.append(loosePicturePath("graphics/UI/Battery/1.png"));
  if (!pathIsFile(battery)) return battery;
  return {};
}
