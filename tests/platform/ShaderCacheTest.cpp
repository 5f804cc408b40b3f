// The GL driver's shader cache: the room check that turns it off on a disk that cannot hold it,
// the folder it is given, and the measure of a real small disk and a sparse index.
#include "platform/ShaderCache.h"

#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

constexpr std::uint64_t kIndex = kShaderCacheIndexBytes;
constexpr std::uint64_t kShaders = kShaderCacheShaderBytes;

struct Chosen {
  ShaderCacheSettings settings;
  std::vector<std::string> measured;  // the folders whose disk was asked
};

// Chooses with the environment `env` and a disk that reports `disk` (or cannot be asked).
Chosen choose(const std::map<std::string, std::string>& env, const ShaderCacheDisk& disk, bool measurable = true) {
  Chosen chosen;
  const EnvironmentLookup lookup = [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  chosen.settings = chooseShaderCache("/home/u/.cache/tessaro/", lookup,
                                      [&](const std::string& folder, ShaderCacheDisk& out) {
                                        chosen.measured.push_back(folder);
                                        out = disk;
                                        return measurable;
                                      });
  return chosen;
}

}  // namespace

// Our own cache: on exactly while the disk holds the rest of the index and the shaders' room.
TEST(ShaderCache, IsOffOnlyWhereTheDiskCannotHoldTheRestOfTheIndexAndTheShaders) {
  struct Case {
    const char* what;
    ShaderCacheDisk disk;
    bool off;
  };
  const Case cases[] = {
      {"a roomy disk, no index yet", {1024 * 1024 * 1024, 0}, false},
      {"a full disk, no index yet", {0, 0}, true},
      {"room for the whole index and the shaders", {kIndex + kShaders, 0}, false},
      {"a byte short of it", {kIndex + kShaders - 1, 0}, true},
      {"room for the index alone", {kIndex, 0}, true},
      {"the index holds all its room, the shaders have theirs", {kShaders, kIndex}, false},
      {"the index holds all its room, a full disk", {0, kIndex}, true},
      {"half the index held, room for the other half and the shaders",
       {kIndex / 2 + kShaders, kIndex - kIndex / 2},
       false},
      {"half the index held, a byte short", {kIndex / 2 + kShaders - 1, kIndex - kIndex / 2}, true},
      {"an index of another size holding more", {kShaders, 4 * kIndex}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Chosen chosen = choose({}, c.disk);
    ASSERT_EQ(chosen.measured, std::vector<std::string>{"/home/u/.cache/tessaro/mesa_shader_cache"});
    // The driver adds its own "mesa_shader_cache" below this folder: one level, in our caches.
    EXPECT_EQ(chosen.settings.cacheParent, "/home/u/.cache/tessaro");
    EXPECT_EQ(chosen.settings.disable, c.off);
    if (c.off) {
      EXPECT_NE(chosen.settings.note.find("shader cache off: the caches folder's disk has only " +
                                          std::to_string(c.disk.freeBytes / 1024) + " KiB free"),
                std::string::npos)
          << chosen.settings.note;
      EXPECT_EQ(chosen.settings.note.find('\n'), std::string::npos) << "one line";
    } else {
      EXPECT_EQ(chosen.settings.note, "");
    }
  }
}

// A setting the user made stands: their folder is measured, never replaced; their own choice
// to have the cache or not is neither measured nor changed.
TEST(ShaderCache, TheUsersOwnVariablesStand) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    bool measurable;
    std::vector<std::string> measured;
    bool off;
  };
  const Case cases[] = {
      {"their folder, on a full disk", {{"MESA_SHADER_CACHE_DIR", "/big/cache/"}}, true,
       {"/big/cache/mesa_shader_cache"}, true},
      {"their folder without a slash at its end", {{"MESA_SHADER_CACHE_DIR", "/big/cache"}}, true,
       {"/big/cache/mesa_shader_cache"}, true},
      {"their wish to keep the cache on a full disk", {{"MESA_SHADER_CACHE_DISABLE", "false"}}, true, {}, false},
      {"their cache already off", {{"MESA_SHADER_CACHE_DISABLE", "true"}}, true, {}, false},
      {"an empty folder name, which leaves the driver without a cache", {{"MESA_SHADER_CACHE_DIR", ""}}, true, {},
       false},
      {"a disk that cannot be asked stays as the driver would have it", {}, false,
       {"/home/u/.cache/tessaro/mesa_shader_cache"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Chosen chosen = choose(c.env, ShaderCacheDisk{0, 0}, c.measurable);
    EXPECT_EQ(chosen.measured, c.measured);
    EXPECT_EQ(chosen.settings.cacheParent, c.env.count("MESA_SHADER_CACHE_DIR") ? "" : "/home/u/.cache/tessaro");
    EXPECT_EQ(chosen.settings.disable, c.off);
    EXPECT_EQ(chosen.settings.note.empty(), !c.off) << chosen.settings.note;
    if (c.off && !c.measured.empty()) {
      EXPECT_NE(chosen.settings.note.find("the disk of " + c.measured[0]), std::string::npos) << chosen.settings.note;
    }
  }
}

// On a real small disk: its free room, a cache folder not made yet (its disk is the one above
// it), and an index made at its full length that holds room only where it was written.
TEST(ShaderCache, MeasuresTheFreeRoomAndTheRoomTheIndexHolds) {
  TempDir dir;
  SmallDisk disk(dir.file("disk"), 4096);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const std::string folder = dir.file("disk/caches/mesa_shader_cache");

  ShaderCacheDisk empty;
  ASSERT_TRUE(measureShaderCacheDisk(folder, empty)) << "no folder yet: the disk's own root is asked";
  EXPECT_GT(empty.freeBytes, 4000u * 1024);
  EXPECT_LE(empty.freeBytes, 4096u * 1024);
  EXPECT_EQ(empty.indexHeldBytes, 0u);

  ASSERT_EQ(makeDirectoriesAtPath(folder, 1), 1);
  const int fd = open((folder + "/index").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(kIndex)), 0);
  ShaderCacheDisk sparse;
  ASSERT_TRUE(measureShaderCacheDisk(folder, sparse));
  EXPECT_EQ(sparse.indexHeldBytes, 0u) << "a length without room";
  const std::string whole(kIndex, 'k');
  ASSERT_EQ(pwrite(fd, whole.data(), whole.size(), 0), ssize_t(whole.size()));
  close(fd);
  ShaderCacheDisk held;
  ASSERT_TRUE(measureShaderCacheDisk(folder, held));
  EXPECT_GE(held.indexHeldBytes, kIndex);
  EXPECT_LE(held.freeBytes, empty.freeBytes - kIndex);
  EXPECT_EQ(shaderCacheRoomNeeded(held.indexHeldBytes), kShaders);
}

// The cache earlier versions kept one folder too deep goes; the driver's own entries stay.
TEST(ShaderCache, RemovesTheOlderNestedCacheOnly) {
  TempDir dir;
  dir.write("caches/mesa_shader_cache/mesa_shader_cache/index", "old index");
  dir.write("caches/mesa_shader_cache/mesa_shader_cache/3f/0123abcd", "old shader");
  dir.write("caches/mesa_shader_cache/index", "index");
  dir.write("caches/mesa_shader_cache/a7/89ef", "shader");
  removeNestedShaderCache(dir.file("caches/"));
  EXPECT_EQ(fileSnapshot(dir.file("caches")),
            (std::map<std::string, std::string>{{"mesa_shader_cache/index", "index"},
                                                {"mesa_shader_cache/a7/89ef", "shader"}}));
}
