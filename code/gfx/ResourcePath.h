// Where the drawing code finds bundle resources ("graphics/..." below the bundle's assets/).
// The application points it at its FileSystem once at start-up (setGfxFileSystem); until then,
// and in tests, a bundle root string is used (default: the build's bundle folder).
// Main thread only.
#pragma once

#include <string>

class FileSystem;

// The bundle path of relative: FileSystem::bundlePath when a file system is set, else
// bundle root + "assets/" + relative.
std::string gfxBundlePath(const std::string& relative);
// Uses fs (not owned; must outlive the drawing code) for every bundle path; nullptr forgets it.
void setGfxFileSystem(const FileSystem* fs);
// Replaces the fallback bundle root (ending in "/").
void setGfxBundleRoot(const std::string& root);
const std::string& gfxBundleRoot();
