// Where the drawing code finds bundle resources ("graphics/..." below the bundle's assets/).
// TODO(gfx): forward to the application's FileSystem::bundlePath once it lands on main.
#pragma once

#include <string>

// bundle root + "assets/" + relative.
std::string gfxBundlePath(const std::string& relative);
// Replaces the bundle root (ending in "/"); the default is the build's bundle folder.
void setGfxBundleRoot(const std::string& root);
const std::string& gfxBundleRoot();
