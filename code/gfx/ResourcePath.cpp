// Bundle resource paths for the drawing code.
#include "gfx/ResourcePath.h"

#ifndef TESSARO_DEFAULT_BUNDLE_DIR
#define TESSARO_DEFAULT_BUNDLE_DIR "./"
#endif

namespace {
std::string& bundleRoot()
{
    static std::string root = TESSARO_DEFAULT_BUNDLE_DIR;
    return root;
}
}  // namespace

std::string gfxBundlePath(const std::string& relative) { return bundleRoot() + "assets/" + relative; }

void setGfxBundleRoot(const std::string& root) { bundleRoot() = root; }

const std::string& gfxBundleRoot() { return bundleRoot(); }
