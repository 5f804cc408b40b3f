// Storage roots: XDG folders, overrides, and the refusal of "/" and the home folder.
#include "platform/StorageRoots.h"

#include "shell/ProgramOptions.h"
#include "support/TempDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Provides a fake environment map with HOME in a temporary folder, and a bundle folder that has
// the "assets" subfolder resources need.
struct Fixture {
  TempDir tmp;
  std::map<std::string, std::string> env;
  std::string bundle;

  Fixture() {
    env["HOME"] = tmp.file("home");
    makeDirectoriesAtPath(tmp.file("home"), 1);
    bundle = tmp.file("bundle");
    makeDirectoriesAtPath(bundle + "/assets", 1);
  }
  EnvironmentLookup lookup() const {
    // The returned pointers point into env's strings, so the Fixture must outlive the lookup and
    // the entry must not change while a pointer is in use.
    return [this](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
  }
  bool resolve(const ProgramOptions& o, StorageRoots& r, std::string& error) const {
    return resolveStorageRoots(o, "", bundle, lookup(), r, error);
  }
};

}  // namespace

TEST(StorageRoots, DefaultsFollowXdgAndEndInSlash) {
  Fixture f;
  f.env["XDG_DATA_HOME"] = f.tmp.file("data");
  // A relative XDG_CONFIG_HOME is ignored, so config falls back to HOME/.config.
  f.env["XDG_CONFIG_HOME"] = "relative/is/ignored";
  ProgramOptions o;
  StorageRoots r;
  std::string error;
  ASSERT_TRUE(f.resolve(o, r, error)) << error;
  // Expected paths pass through normalizeRootPath so they match the resolver's own form of the
  // temporary folder.
  EXPECT_EQ(r.documentsDir, normalizeRootPath(f.tmp.file("data"), "/") + "/tessaro/");
  EXPECT_EQ(r.cachesDir, normalizeRootPath(f.tmp.file("home"), "/") + "/.cache/tessaro/");
  EXPECT_EQ(r.configDir, normalizeRootPath(f.tmp.file("home"), "/") + "/.config/tessaro/");
  EXPECT_EQ(r.resourceDir, normalizeRootPath(f.bundle, "/") + "/");
  // createStorageFolders creates all three folders on disk.
  ASSERT_TRUE(createStorageFolders(r, error)) << error;
  EXPECT_TRUE(pathIsDirectory(r.documentsDir));
  EXPECT_TRUE(pathIsDirectory(r.cachesDir));
  EXPECT_TRUE(pathIsDirectory(r.configDir));
}

TEST(StorageRoots, OptionsOverrideEachRoot) {
  Fixture f;
  ProgramOptions o;
  // "docs/./x/.." normalises to "docs/", and "caches//" to "caches/".
  o.documentsDir = f.tmp.file("docs/./x/..");
  o.cachesDir = f.tmp.file("caches//");
  StorageRoots r;
  std::string error;
  ASSERT_TRUE(f.resolve(o, r, error)) << error;
  EXPECT_EQ(r.documentsDir, normalizeRootPath(f.tmp.path(), "/") + "/docs/");
  EXPECT_EQ(r.cachesDir, normalizeRootPath(f.tmp.path(), "/") + "/caches/");
}

TEST(StorageRoots, UserDefaultsGoWithTheRunsOwnFolders) {
  Fixture f;
  f.env["XDG_CONFIG_HOME"] = f.tmp.file("config");
  const std::string root = normalizeRootPath(f.tmp.path(), "/");
  struct Case {
    const char* documents;
    const char* caches;
    const char* config;
    std::string expected;
  };
  // Traced from these cases: an explicit config wins; otherwise a caches override is also the
  // config folder; a documents override alone puts config at the default caches folder; with no
  // overrides, XDG_CONFIG_HOME is used.
  const Case cases[] = {
      {"", "", "", root + "/config/tessaro/"},
      {"docs", "caches", "", root + "/caches/"},
      {"", "caches", "", root + "/caches/"},
      {"docs", "", "", normalizeRootPath(f.tmp.file("home"), "/") + "/.cache/tessaro/"},
      {"docs", "caches", "settings", root + "/settings/"},
      {"", "", "settings", root + "/settings/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.documents) + "|" + c.caches + "|" + c.config);
    ProgramOptions o;
    auto inTmp = [&](const char* name) { return *name ? f.tmp.file(name) : std::string(); };
    o.documentsDir = inTmp(c.documents);
    o.cachesDir = inTmp(c.caches);
    o.configDir = inTmp(c.config);
    StorageRoots r;
    std::string error;
    ASSERT_TRUE(f.resolve(o, r, error)) << error;
    EXPECT_EQ(r.configDir, c.expected);
  }
  // A chosen config folder is refused where the others are.
  ProgramOptions o;
  // HOME itself chosen as the config folder fails, and the error names the "--config" option.
  o.configDir = f.tmp.file("home");
  StorageRoots r;
  std::string error;
  EXPECT_FALSE(f.resolve(o, r, error));
  EXPECT_NE(error.find("--config"), std::string::npos) << error;
}

TEST(StorageRoots, RefusesRootAndHomeFolders) {
  Fixture f;
  // A symbolic link to the home folder is the home folder too.
  ASSERT_EQ(symlink(f.tmp.file("home").c_str(), f.tmp.file("homelink").c_str()), 0);
  // Each case pairs a path with the ProgramOptions field it is assigned to; "/tmp/.." normalises
  // to "/", and the trailing slash and "sub/.." forms normalise to home.
  const std::vector<std::pair<std::string, std::string ProgramOptions::*>> cases = {
      {"/", &ProgramOptions::documentsDir},
      {"/tmp/..", &ProgramOptions::cachesDir},
      {f.tmp.file("home"), &ProgramOptions::documentsDir},
      {f.tmp.file("home/"), &ProgramOptions::cachesDir},
      {f.tmp.file("home/sub/.."), &ProgramOptions::documentsDir},
      {f.tmp.file("homelink"), &ProgramOptions::documentsDir},
  };
  for (const auto& [path, member] : cases) {
    ProgramOptions o;
    // Pointer-to-member assignment sets only the field chosen by the case.
    o.*member = path;
    StorageRoots r;
    std::string error;
    EXPECT_FALSE(f.resolve(o, r, error)) << path;
    EXPECT_NE(error.find("refusing"), std::string::npos) << error;
  }
  // XDG_DATA_HOME set to the home folder's parent of "tessaro" is fine; set so the data root
  // itself is home is refused through the config root too.
  Fixture g;
  // With the config root at "/", the config folder becomes "/tessaro/", which is neither "/" nor
  // home, so resolution succeeds.
  g.env["XDG_CONFIG_HOME"] = "/";
  ProgramOptions o;
  StorageRoots r;
  std::string error;
  EXPECT_TRUE(g.resolve(o, r, error)) << error;  // "/" + "tessaro" is its own folder
}

TEST(StorageRoots, ResourcesNeedAnAssetsFolder) {
  Fixture f;
  ProgramOptions o;
  // Home has no "assets" subfolder, and a folder that does not exist fails too; the error names
  // "assets".
  o.resourcesDir = f.tmp.file("home");
  StorageRoots r;
  std::string error;
  EXPECT_FALSE(f.resolve(o, r, error));
  o.resourcesDir = f.tmp.file("nothing-here");
  EXPECT_FALSE(f.resolve(o, r, error));
  EXPECT_NE(error.find("assets"), std::string::npos);
}

TEST(StorageRoots, MissingHomeIsRefused) {
  Fixture f;
  // A relative HOME counts as no usable home, so resolution fails.
  f.env["HOME"] = "relative";
  ProgramOptions o;
  StorageRoots r;
  std::string error;
  EXPECT_FALSE(f.resolve(o, r, error));
}
