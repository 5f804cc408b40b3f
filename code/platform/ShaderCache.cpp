// The GL driver's shader cache: its place and the room check before the driver loads.
#include "platform/ShaderCache.h"

#include "util/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr const char* kDirVariable = "MESA_SHADER_CACHE_DIR";
constexpr const char* kDisableVariable = "MESA_SHADER_CACHE_DISABLE";

std::uint64_t kibRoundedUp(std::uint64_t bytes) { return (bytes + 1023) / 1024; }

// The blocks of [0, length) taken: 0, or the error.
int takeBlocks(int fd, off_t length) {
  for (;;) {
    if (::fallocate(fd, 0, 0, length) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// Zeros written over [0, length) of a new, empty file: 0, or the error.
int writeZeros(int fd, off_t length) {
  static const char zeros[64 * 1024] = {};
  for (off_t at = 0; at < length;) {
    const size_t size = size_t(std::min<off_t>(length - at, off_t(sizeof zeros)));
    const ssize_t n = ::pwrite(fd, zeros, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    at += n;
  }
  return 0;
}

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

bool reserveShaderCacheIndex(const std::string& folder, std::string& why) {
  if (makeDirectoriesAtPath(folder, 1) != 1) {
    why = "cannot make " + folder + ": " + std::strerror(errno);
    return false;
  }
  const std::string path = folder + "/index";
  bool made = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    // Not through a link, and never waiting on something that is no file.
    fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    why = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    why = path + " is not a plain file";
    return false;
  }
  const off_t length = off_t(kShaderCacheIndexBytes);
  int code = takeBlocks(fd, length);
  if (code == EOPNOTSUPP) {
    // A file system that cannot take a file's room ahead: a new file gets it by having its zeros
    // written; an existing one written whole at the driver's length holds it already.
    if (made)
      code = writeZeros(fd, length);
    else if (info.st_size == length && std::uint64_t(info.st_blocks) * 512 >= std::uint64_t(length))
      code = 0;
  }
  ::close(fd);
  if (code == 0) return true;
  if (made) ::unlink(path.c_str());
  why = code == EOPNOTSUPP ? "the file system of " + path + " cannot give it its room ahead"
                           : "cannot give " + path + " its room: " + std::strerror(code);
  return false;
}

ShaderCacheSettings chooseShaderCache(const std::string& cachesDir, const EnvironmentLookup& env,
                                      const ShaderCacheMeasure& measure, const ShaderCacheReserve& reserve) {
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
  if (disk.freeBytes >= needed) {
    // The driver's index is given its room now, while the disk has it; the user's folder is
    // left to the driver.
    std::string why;
    if (userParent || !reserve || reserve(folder, why)) return settings;
    settings.disable = true;
    settings.note = "shader cache off: " + why;
    return settings;
  }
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
  const ShaderCacheSettings settings =
      chooseShaderCache(cachesDir, env, measureShaderCacheDisk, reserveShaderCacheIndex);
  if (!settings.cacheParent.empty()) setenv(kDirVariable, settings.cacheParent.c_str(), 0);
  if (settings.disable) setenv(kDisableVariable, "true", 0);
  return settings.note;
}
