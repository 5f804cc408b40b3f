// Whether the build's bundle holds what a full start of the app draws (the UI typeface and the
// battery pictures); the app ends at a missing picture, so runs without them are skipped.
#pragma once

#include "gfx/Image.h"
#include "util/FileSystem.h"

#include <string>

inline std::string missingBundleContent() {
  const std::string assets = std::string(TESSARO_BUNDLE_DIR) + "assets/";
  const std::string font = assets + "graphics/Font/UIFont.otf";
  if (!pathIsFile(font)) return font;
  const std::string battery = assets + loosePicturePath("graphics/UI/Battery/1.png");
  if (!pathIsFile(battery)) return battery;
  return "";
}
