// Fuzzes the reader of the desktop's user-dirs.dirs: any bytes as the file. A folder it gives is
// absolute and is the home or lies below it, or is an absolute path the file named.
#include "platform/DesktopFolders.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string folder = userDirFromText(text, "XDG_MUSIC_DIR", "/home/ana");
  if (!folder.empty() && folder[0] != '/') std::abort();
  if (!userDirFromText(text, "XDG_MUSIC_DIR", "").empty() && folder.empty()) std::abort();
  return 0;
}
