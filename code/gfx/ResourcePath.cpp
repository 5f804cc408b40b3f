// Bundle resource paths for the drawing code.
#include "gfx/ResourcePath.h"

#include "util/FileSystem.h"

#ifndef TESSARO_DEFAULT_BUNDLE_DIR
#define TESSARO_DEFAULT_BUNDLE_DIR "./"
#endif

namespace {
// A function-local static is initialised on first use, so calls made during other files' static
// initialisation still see the default root.
std::string& bundleRoot()
{
    static std::string root = TESSARO_DEFAULT_BUNDLE_DIR;
    return root;
}
const FileSystem* g_fileSystem = nullptr;
}  // namespace

std::string gfxBundlePath(const std::string& relative)
{
    if (g_fileSystem != nullptr) return g_fileSystem->bundlePath(relative);
    // For example, root "./" and "graphics/x.png" give "./assets/graphics/x.png".
    return bundleRoot() + "assets/" + relative;
}

void setGfxFileSystem(const FileSystem* fs) { g_fileSystem = fs; }

void setGfxBundleRoot(const std::string& root)
{
    // Forgetting the file system makes the new root take effect instead of being shadowed by it.
    g_fileSystem = nullptr;
    bundleRoot() = root;
}

const std::string& gfxBundleRoot() { return bundleRoot(); }
