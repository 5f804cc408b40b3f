// User defaults: escaped fields, atomic saves, and the core's two functions.
#include "util/UserDefaults.h"

#include "support/TempDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {
// Reads the file in binary so the saved bytes are seen as they are; a file that cannot be opened
// gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

// The keys and values hold tab, newline, backslash and carriage return, and one key and value are
// empty; the formatted text must parse back to equal data with no line counted bad.
TEST(UserDefaults, FieldsWithSeparatorsRoundTrip) {
  UserDefaultsData data;
  data["Skips"]["Bass\tLeads"] = "true";
  data["Skips"]["line\nbreak\\"] = "false\r";
  data["Other dict"][""] = "";
  const std::string text = formatUserDefaults(data);
  int bad = -1;
  EXPECT_EQ(parseUserDefaults(text, &bad), data);
  EXPECT_EQ(bad, 0);
  // One entry per line, whatever the fields hold.
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // Four line ends for three entries: escaping keeps the tab and newline inside the fields from
  // splitting an entry.
  EXPECT_EQ(lines, 4u);
}

TEST(UserDefaults, BrokenLinesAreSkippedAndCounted) {
  const std::string text =
      "# header\n"
      "Skips\tPads\ttrue\n"
      "only two\tfields\n"
      "a\tb\tc\td\n"
      "Skips\tbad\\q\tx\n"
      "Skips\tend\\\tx\n"
      "Skips\tKeys\tfalse";
  int bad = 0;
  UserDefaultsData data = parseUserDefaults(text, &bad);
  // Four lines are bad: two fields, four fields, the unknown escape \q, and a field ending in a
  // lone backslash. The # line is not counted, and the last entry parses without a final newline.
  EXPECT_EQ(bad, 4);
  ASSERT_EQ(data["Skips"].size(), 2u);
  EXPECT_EQ(data["Skips"]["Pads"], "true");
  EXPECT_EQ(data["Skips"]["Keys"], "false");
}

TEST(UserDefaults, StoreSavesAtomicallyAndReloads) {
  TempDir tmp;
  const std::string path = tmp.file("user-defaults");
  {
    UserDefaultsStore store(path);
    EXPECT_EQ(store.read("Pads", "Skips"), "");
    EXPECT_TRUE(store.write("Pads", "true", "Skips"));
    EXPECT_TRUE(store.write("Pads", "false", "Skips"));
    EXPECT_TRUE(store.write("Keys", "true", "Skips"));
  }
  EXPECT_FALSE(pathIsFile(path + ".tmp"));
  UserDefaultsStore again(path);
  EXPECT_EQ(again.read("Pads", "Skips"), "false");
  EXPECT_EQ(again.read("Keys", "Skips"), "true");
  // A key in a dictionary that was never written reads as empty.
  EXPECT_EQ(again.read("Keys", "Other"), "");
  // The file holds one tab-separated line per entry: dictionary, key, value.
  EXPECT_NE(slurp(path).find("Skips\tKeys\ttrue\n"), std::string::npos);
}

// With no store installed, reads give empty and writes still return 1.
TEST(UserDefaults, CoreFunctionsUseTheInstalledStore) {
  TempDir tmp;
  setUserDefaultsStore(nullptr);
  EXPECT_EQ(readUserDefault("a", "Skips"), "");
  EXPECT_EQ(writeUserDefault("a", "true", "Skips"), 1);  // nowhere to keep it, still 1
  UserDefaultsStore store(tmp.file("ud"));
  setUserDefaultsStore(&store);
  EXPECT_EQ(writeUserDefault("a", "true", "Skips"), 1);
  EXPECT_EQ(readUserDefault("a", "Skips"), "true");
  EXPECT_EQ(readUserDefault("a", "Missing"), "");
  // Uninstalled again because `store` is a local that is destroyed when the test returns.
  setUserDefaultsStore(nullptr);
}

TEST(UserDefaults, UnwritableFolderReportsFailure) {
  // The folder does not exist, so the save fails and write returns false, yet read still gives the
  // value from memory.
  UserDefaultsStore store("/nonexistent-folder-for-tessaro/ud");
  EXPECT_FALSE(store.write("k", "v", "d"));
  EXPECT_EQ(store.read("k", "d"), "v");  // kept for this run
}

TEST(UserDefaults, InstancesSavingAtOnceNeverFailAndLeaveNoTemporary) {
  // Six instances of the program, each with its own store on the one file, toggling their own
  // key as fast as they can.
  TempDir tmp;
  const std::string path = tmp.file("user-defaults");
  constexpr int kInstances = 6;
  constexpr int kSaves = 40;
  // Atomic because every thread adds to it.
  std::atomic<int> failures{0};
  std::vector<std::thread> instances;
  for (int i = 0; i < kInstances; ++i) {
    instances.emplace_back([&, i] {
      UserDefaultsStore store(path);
      for (int k = 0; k < kSaves; ++k)
        if (!store.write("Category " + std::to_string(i), k % 2 ? "true" : "false", "Skips")) ++failures;
    });
  }
  for (std::thread& t : instances) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
    names.push_back(entry.path().filename().string());
  // Only the file itself may be left: no temporary from any instance's save.
  EXPECT_EQ(names, std::vector<std::string>{"user-defaults"});
  int bad = -1;
  const UserDefaultsData data = parseUserDefaults(slurp(path), &bad);
  EXPECT_EQ(bad, 0);
  // data.at throws if the Skips dictionary is missing, so this also requires that some instance's
  // save survived whole.
  EXPECT_FALSE(data.at("Skips").empty());
}

TEST(UserDefaults, ASaveKeepsWhatAnotherInstanceSavedMeanwhile) {
  TempDir tmp;
  const std::string path = tmp.file("user-defaults");
  // Both stores are opened before either saves. The second save must keep the first's entry from
  // the file rather than write over it, so a third store sees both keys.
  UserDefaultsStore first(path), second(path);
  ASSERT_TRUE(first.write("Pads", "true", "Skips"));
  ASSERT_TRUE(second.write("Keys", "true", "Skips"));
  const UserDefaultsStore later(path);
  EXPECT_EQ(later.read("Pads", "Skips"), "true");
  EXPECT_EQ(later.read("Keys", "Skips"), "true");
}
