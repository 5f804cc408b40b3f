// The built tessaro program, headless, on a test's own documents and caches folders.
#pragma once

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

// `tessaro --headless` with `dir`'s "docs" and "caches" and the build's bundle, then `more`.
inline ChildSpec headlessProgram(const TempDir& dir, const std::vector<std::string>& more) {
  ChildSpec spec;
  spec.argv = {TESSARO_APP_PATH, "--headless", "--documents", dir.file("docs"), "--caches", dir.file("caches"),
               "--resources", TESSARO_BUNDLE_DIR};
  spec.argv.insert(spec.argv.end(), more.begin(), more.end());
  return spec;
}
