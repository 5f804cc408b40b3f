// The GL driver's shader cache: its place and the room check before the driver loads.
#include "platform/ShaderCache.h"

#include "util/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

constexpr const char* kDirVariable = "MESA_SHADER_CACHE_DIR";
constexpr const char* kDisableVariable = "MESA_SHADER_CACHE_DISABLE";

std::uint64_t kibRoundedUp(std::uint64_t bytes) { return (bytes + 1023) / 1024; }

}  // namespace

std::uint64_t shaderCacheRoomNeeded(std::uint64_t indexHeldBytes) {
  return kShaderCacheIndexBytes - std::min(indexHeldBytes, kShaderCacheIndexBytes) + kShaderCacheShaderBytes;
}

bool measureShaderCacheDisk(const std::string& folder, ShaderCacheDisk& disk) {
  disk = ShaderCacheDisk();
  // The folder the driver will make lies on the disk of the nearest one above it that exists.
  std::string existing = folder;
  while (!pathIsDirectory(existing)) {
    const size_t slash = existing.find_last_of('/');
    if (existing == ".") return false;
    existing = slash == std::string::npos ? "." : slash == 0 ? "/" : existing.substr(0, slash);
  }
  struct statvfs fs;
  if (statvfs(existing.c_str(), &fs) != 0) return false;
  disk.freeBytes = std::uint64_t(fs.f_bavail) * fs.f_frsize;
  struct stat index;
  if (stat((folder + "/index").c_str(), &index) == 0 && S_ISREG(index.st_mode))
    disk.indexHeldBytes = std::uint64_t(index.st_blocks) * 512;  // st_blocks counts 512-byte units
  return true;
}

ShaderCacheSettings chooseShaderCache(const std::string& cachesDir, const EnvironmentLookup& env,
                                      const ShaderCacheMeasure& measure) {
  ShaderCacheSettings settings;
  const char* userParent = env(kDirVariable);
  // Without the "/" at its end: the driver puts one between the two names.
  if (!userParent)
    settings.cacheParent = cachesDir.size() > 1 && cachesDir.back() == '/' ? cachesDir.substr(0, cachesDir.size() - 1)
                                                                            : cachesDir;
  // A user's own choice to have the cache or not stands; an empty folder name leaves the driver
  // without a cache of its own accord.
  if (env(kDisableVariable) || (userParent && !*userParent)) return settings;
  const std::string parent = userParent ? std::string(userParent) : settings.cacheParent;
  const std::string folder = parent + (parent.back() == '/' ? "" : "/") + kShaderCacheFolder;
  ShaderCacheDisk disk;
  if (!measure(folder, disk)) return settings;
  const std::uint64_t needed = shaderCacheRoomNeeded(disk.indexHeldBytes);
  if (disk.freeBytes >= needed) return settings;
  settings.disable = true;
  const std::string where = userParent ? "the disk of " + folder : std::string("the caches folder's disk");
  settings.note = "shader cache off: " + where + " has only " + std::to_string(disk.freeBytes / 1024) +
                  " KiB free, and the GL driver's shader cache needs " + std::to_string(kibRoundedUp(needed)) +
                  " KiB there";
  return settings;
}

void removeNestedShaderCache(const std::string& cachesDir) {
  // The driver's own entries in its folder are "index" and folders of two hex digits: a folder
  // of this name in it can only be the older cache.
  const std::string nested = cachesDir + kShaderCacheFolder + "/" + kShaderCacheFolder;
  if (pathIsDirectory(nested)) removeTreeAtPath(nested);
}

std::string setUpShaderCache(const std::string& cachesDir) {
  const EnvironmentLookup env = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
  if (!env(kDirVariable)) removeNestedShaderCache(cachesDir);
  const ShaderCacheSettings settings = chooseShaderCache(cachesDir, env, measureShaderCacheDisk);
  if (!settings.cacheParent.empty()) setenv(kDirVariable, settings.cacheParent.c_str(), 0);
  if (settings.disable) setenv(kDisableVariable, "true", 0);
  return settings.note;
}
