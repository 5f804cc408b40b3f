// The GL driver's shader cache: the room check that turns it off on a disk that cannot hold it,
// the folder it is given, the room its index is given ahead, and the measure of a real small
// disk and a sparse index.
#include "platform/ShaderCache.h"

#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kIndex = kShaderCacheIndexBytes;
constexpr std::uint64_t kShaders = kShaderCacheShaderBytes;

struct Chosen {
  ShaderCacheSettings settings;
  std::vector<std::string> measured;  // the folders whose disk was asked
  std::vector<std::string> reserved;  // the folders whose index was given its room
};

// Chooses with the environment `env` and a disk that reports `disk` (or cannot be asked), on
// which the index's room can be taken (or not, with "no room").
Chosen choose(const std::map<std::string, std::string>& env, const ShaderCacheDisk& disk, bool measurable = true,
              bool roomTaken = true) {
  Chosen chosen;
  const EnvironmentLookup lookup = [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  chosen.settings = chooseShaderCache(
      "/home/u/.cache/tessaro/", lookup,
      [&](const std::string& folder, ShaderCacheDisk& out) {
        chosen.measured.push_back(folder);
        out = disk;
        return measurable;
      },
      [&](const std::string& folder, std::string& why) {
        chosen.reserved.push_back(folder);
        why = "no room";
        return roomTaken;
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
    // The index is given its room where the cache stays on, and only there.
    EXPECT_EQ(chosen.reserved, c.off ? std::vector<std::string>()
                                     : std::vector<std::string>{"/home/u/.cache/tessaro/mesa_shader_cache"});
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
    ShaderCacheDisk disk{0, 0};
  };
  const Case cases[] = {
      {"their folder, on a full disk", {{"MESA_SHADER_CACHE_DIR", "/big/cache/"}}, true,
       {"/big/cache/mesa_shader_cache"}, true},
      {"their folder without a slash at its end", {{"MESA_SHADER_CACHE_DIR", "/big/cache"}}, true,
       {"/big/cache/mesa_shader_cache"}, true},
      {"their folder on a roomy disk", {{"MESA_SHADER_CACHE_DIR", "/big/cache"}}, true,
       {"/big/cache/mesa_shader_cache"}, false, {1024 * 1024 * 1024, 0}},
      {"their wish to keep the cache on a full disk", {{"MESA_SHADER_CACHE_DISABLE", "false"}}, true, {}, false},
      {"their cache already off", {{"MESA_SHADER_CACHE_DISABLE", "true"}}, true, {}, false},
      {"an empty folder name, which leaves the driver without a cache", {{"MESA_SHADER_CACHE_DIR", ""}}, true, {},
       false},
      {"a disk that cannot be asked stays as the driver would have it", {}, false,
       {"/home/u/.cache/tessaro/mesa_shader_cache"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Chosen chosen = choose(c.env, c.disk, c.measurable);
    EXPECT_EQ(chosen.measured, c.measured);
    EXPECT_EQ(chosen.reserved, std::vector<std::string>()) << "the driver's own way in a folder not ours";
    EXPECT_EQ(chosen.settings.cacheParent, c.env.count("MESA_SHADER_CACHE_DIR") ? "" : "/home/u/.cache/tessaro");
    EXPECT_EQ(chosen.settings.disable, c.off);
    EXPECT_EQ(chosen.settings.note.empty(), !c.off) << chosen.settings.note;
    if (c.off && !c.measured.empty()) {
      EXPECT_NE(chosen.settings.note.find("the disk of " + c.measured[0]), std::string::npos) << chosen.settings.note;
    }
  }
}

// Our index whose room is gone between the measure and the taking: the cache is off, said in one
// line with the reason.
TEST(ShaderCache, IsOffWhereTheIndexCannotBeGivenItsRoom) {
  const Chosen chosen = choose({}, ShaderCacheDisk{1024 * 1024 * 1024, 0}, true, false);
  EXPECT_EQ(chosen.reserved, std::vector<std::string>{"/home/u/.cache/tessaro/mesa_shader_cache"});
  EXPECT_EQ(chosen.settings.cacheParent, "/home/u/.cache/tessaro");
  EXPECT_TRUE(chosen.settings.disable);
  EXPECT_EQ(chosen.settings.note, "shader cache off: no room");
}

// The index given its room on a real small disk, whatever was there: every byte that was there
// stays, the file has at least the driver's length, and all of that length holds its blocks, so
// that a disk that fills later cannot take them. Where there is no room, nothing new is left.
TEST(ShaderCache, TheIndexIsGivenItsRoomAndKeepsItsBytes) {
  struct Case {
    const char* what;
    size_t diskKib;
    // What lies at "index" before: nothing (empty), else these bytes at these offsets, the file
    // made at `length` (sparse where not written).
    std::map<off_t, std::string> bytes;
    off_t length;
    bool reserved;
    off_t lengthAfter;
  };
  const off_t index = off_t(kIndex);
  const Case cases[] = {
      {"a new index", 4096, {}, -1, true, index},
      {"the driver's index, sparse", 4096, {{0, std::string("\x00\x30\0\0\0\0\0\0", 8)}, {65536, "key"}}, index, true,
       index},
      {"an index of a shorter length", 4096, {{0, std::string(100, 'x')}}, 100, true, index},
      {"an index of a longer length", 4096, {{0, "head"}, {2 * index - 4, "tail"}}, 2 * index, true, 2 * index},
      {"no room for a new index", 1024, {}, -1, false, -1},
      {"no room for the rest of a sparse index", 1024, {{0, "header!!"}}, index, false, index},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    SmallDisk disk(dir.file("disk"), c.diskKib);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::string folder = dir.file("disk/mesa_shader_cache");
    const std::string path = folder + "/index";
    if (c.length >= 0) {
      ASSERT_EQ(makeDirectoriesAtPath(folder, 1), 1);
      const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(ftruncate(fd, c.length), 0);
      for (const auto& [at, text] : c.bytes) {
        ASSERT_EQ(pwrite(fd, text.data(), text.size(), at), ssize_t(text.size()));
      }
      close(fd);
    }
    const auto before = fileSnapshot(folder);

    std::string why;
    EXPECT_EQ(reserveShaderCacheIndex(folder, why), c.reserved) << why;
    struct stat info {};
    if (c.lengthAfter < 0) {
      EXPECT_NE(why.find("No space left"), std::string::npos) << why;
      EXPECT_NE(lstat(path.c_str(), &info), 0) << "a new index not left behind";
      continue;
    }
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, c.lengthAfter);
    const std::string after = fileSnapshot(folder).at("index");
    // Every byte written before is where it was; the rest reads as zeros.
    std::string expected(size_t(c.lengthAfter), '\0');
    for (const auto& [at, text] : c.bytes) expected.replace(size_t(at), text.size(), text);
    EXPECT_TRUE(after == expected) << "the index's bytes changed";
    if (c.reserved) {
      EXPECT_GE(std::uint64_t(info.st_blocks) * 512, kIndex) << "the index's room is taken";
    } else {
      EXPECT_NE(why.find("No space left"), std::string::npos) << why;
      EXPECT_EQ(fileSnapshot(folder), before);
    }
  }
}

// A link or a folder in the index's place is not given room through, nor replaced: the cache is
// off then, and what was there stays.
TEST(ShaderCache, NoRoomIsTakenThroughALinkOrInAFolder) {
  TempDir dir;
  dir.write("elsewhere", "someone's file");
  dir.write("link/mesa_shader_cache/keep", "");
  ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), dir.file("link/mesa_shader_cache/index").c_str()), 0);
  dir.write("folder/mesa_shader_cache/index/inside", "a file");
  for (const char* folder : {"link/mesa_shader_cache", "folder/mesa_shader_cache"}) {
    SCOPED_TRACE(folder);
    const auto before = fileSnapshot(dir.path());
    std::string why;
    EXPECT_FALSE(reserveShaderCacheIndex(dir.file(folder), why));
    EXPECT_NE(why.find("/index"), std::string::npos) << why;
    EXPECT_EQ(fileSnapshot(dir.path()), before);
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
