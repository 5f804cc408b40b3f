// The GL driver's shader cache: where it lives (beside our other caches) and whether the disk
// under it has the room it needs, decided before the driver is loaded.
//
// Mesa keeps the shaders it compiled in a folder "mesa_shader_cache" that it makes below
// MESA_SHADER_CACHE_DIR (else below XDG_CACHE_HOME, else ~/.cache): the variable names the
// folder that holds the cache, not the cache itself. It keeps an index of the cached shaders in
// a file it maps into memory, made at its full length without taking its room (a sparse file):
// each page takes room when first written. Where the disk then has none, the write is not an
// error the driver can see but a crash of the whole process (SIGBUS, as on a full tmpfs). So the
// cache is turned off where its disk cannot give the index and a few shaders their room, and
// where the cache is ours, the index is given all its room before the driver loads: a disk that
// fills later cannot take it away. The driver takes an index file of its own length as it is (a
// file of zeros as an empty index), and sets a file of another length to its length, keeping
// its bytes.
#pragma once

#include "platform/StorageRoots.h"

#include <cstdint>
#include <functional>
#include <string>

// The folder the driver makes for its cache below the folder its variable names.
inline constexpr const char* kShaderCacheFolder = "mesa_shader_cache";
// The driver's index file: a 64-bit total size, then 65536 keys of 20 bytes (Mesa 22).
inline constexpr std::uint64_t kShaderCacheIndexBytes = 8 + 65536 * 20;
// Room for the shaders themselves: ours take about 40 KiB; this is many times that, so that
// the disk is not filled to its last block by them.
inline constexpr std::uint64_t kShaderCacheShaderBytes = 1024 * 1024;

// What the cache finds on its disk.
struct ShaderCacheDisk {
  std::uint64_t freeBytes = 0;       // the room an ordinary user may still take
  std::uint64_t indexHeldBytes = 0;  // the room the index file already holds (0: no index yet)
};

// The room the cache still needs on its disk: the part of the index that holds none yet, and
// the shaders'.
std::uint64_t shaderCacheRoomNeeded(std::uint64_t indexHeldBytes);

// Measures the disk of the cache folder `folder` (or, while it does not exist, of the nearest
// folder above it that does) and its index. False when the disk cannot be asked.
bool measureShaderCacheDisk(const std::string& folder, ShaderCacheDisk& disk);

// What to set before the driver loads. A variable the user set stands: `cacheParent` is empty
// then, and a user's MESA_SHADER_CACHE_DISABLE, whatever its value, leaves the cache as they
// chose it (not measured, no note).
struct ShaderCacheSettings {
  std::string cacheParent;  // the value for MESA_SHADER_CACHE_DIR: our caches folder
  bool disable = false;     // MESA_SHADER_CACHE_DISABLE=true: the disk has too little room
  std::string note;         // one line that says why the cache is off ("" while it is on)
};

// Measures the disk of a cache folder (measureShaderCacheDisk; tests pass their own).
using ShaderCacheMeasure = std::function<bool(const std::string& folder, ShaderCacheDisk& disk)>;
// Gives the index in a cache folder its room (reserveShaderCacheIndex; tests pass their own).
using ShaderCacheReserve = std::function<bool(const std::string& folder, std::string& why)>;

// Makes "<folder>/index" hold the room of the driver's whole index, `kShaderCacheIndexBytes`
// from its start, with the folder made when missing. A new file is made at that length with its
// blocks taken (fallocate; where the file system has no fallocate, by writing its zeros); an
// existing one keeps every byte, and its blocks over that length are taken (a shorter one then
// has the driver's length, as the driver would set it). False with the reason when the room
// cannot be taken (no room, or a file system without fallocate under an existing file that does
// not hold it already, or something other than a plain file in its place); a new file is not
// left behind then.
bool reserveShaderCacheIndex(const std::string& folder, std::string& why);

// The settings for a run whose caches folder is `cachesDir` (ending in "/"). A disk that
// cannot be measured keeps the cache on, as the driver would have it. Where the cache is ours
// and stays on, `reserve` (when given) gives its index its room, and the cache is off when it
// cannot.
ShaderCacheSettings chooseShaderCache(const std::string& cachesDir, const EnvironmentLookup& env,
                                      const ShaderCacheMeasure& measure, const ShaderCacheReserve& reserve = {});

// Removes the shader cache that earlier versions had the driver keep one folder too deep
// ("mesa_shader_cache/mesa_shader_cache" in the caches folder): the cache now in its place
// would keep it, unused, for good. Only shaders the driver compiled for us are lost.
void removeNestedShaderCache(const std::string& cachesDir);

// All of the above for this process, before the GL driver is loaded: removes the older cache
// when the cache is ours, chooses (giving our index its room), and sets the variables (never
// over the user's). Returns the note ("" when none).
std::string setUpShaderCache(const std::string& cachesDir);
