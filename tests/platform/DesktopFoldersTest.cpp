// The desktop's music folder: the variable, else the desktop's user-dirs.dirs, else ~/Music.
#include "platform/DesktopFolders.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

TEST(DesktopFolders, AUserDirsLineGivesTheFolderOnlyInTheDesktopsOwnForm) {
  struct Case {
    const char* text;
    const char* folder;
  };
  // $HOME is replaced by the given home; the value must be quoted and either absolute or $HOME
  // followed by a slash or its end, with nothing after the closing quote; among valid lines the
  // last wins, and an invalid line is ignored rather than clearing an earlier match.
  const Case cases[] = {
      {"XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/home/ana/Musik"},
      {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
       "/home/ana/Musik"},
      {"XDG_MUSIC_DIR=\"/mnt/songs/My Music\"", "/mnt/songs/My Music"},       // absolute, no line end
      {"  XDG_MUSIC_DIR=\"$HOME/Musik\"\r\n", "/home/ana/Musik"},             // leading blanks, CRLF
      {"XDG_MUSIC_DIR=\"$HOME/Mu\\\"sik \\\\ \\$x\"\n", "/home/ana/Mu\"sik \\ $x"},  // escapes
      {"XDG_MUSIC_DIR=\"$HOME\"\n", "/home/ana"},                              // the home itself
      {"XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", "/home/ana/B"},  // the last counts
      {"XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"Musik\"\n", "/home/ana/A"},   // a bad line counts for nothing
      {"XDG_MUSIC_DIR=\"Musik\"\n", ""},                                          // relative
      {"XDG_MUSIC_DIR=\"$HOMEWORK/Musik\"\n", ""},                                // not $HOME
      {"XDG_MUSIC_DIR=$HOME/Musik\n", ""},                                        // no quotes
      {"XDG_MUSIC_DIR=\"$HOME/Musik\n", ""},                                      // no closing quote
      {"XDG_MUSIC_DIR=\"$HOME/Musik\" ; rm -rf x\n", ""},                         // more after the value
      {"XDG_MUSIC_DIRS=\"$HOME/Musik\"\n", ""},                                   // another key
      {"# XDG_MUSIC_DIR=\"$HOME/Musik\"\n", ""},                                  // a comment
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The home is passed in, so $HOME expands to /home/ana whatever the running user's home is.
    EXPECT_EQ(userDirFromText(c.text, "XDG_MUSIC_DIR", "/home/ana"), c.folder);
  }
  // With an empty home a $HOME value cannot be expanded, so the result is empty.
  EXPECT_EQ(userDirFromText("XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "XDG_MUSIC_DIR", ""), "") << "no home to put in";
}

TEST(DesktopFolders, TheMusicFolderIsTheVariableElseTheDesktopsFileElseMusicInTheHome) {
  TempDir dir;
  const std::string home = dir.file("home");
  // Three config folders: the default one under home, one giving an absolute path, and one whose
  // only line lacks quotes.
  dir.write("home/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
  dir.write("elsewhere/user-dirs.dirs", "XDG_MUSIC_DIR=\"/srv/Lieder\"\n");
  dir.write("broken/user-dirs.dirs", "XDG_MUSIC_DIR=Musik\n");
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string folder;
  };
  // Once XDG_CONFIG_HOME is set only that folder's file is read: pointed at a missing folder, the
  // existing file under home/.config is passed over and the result is home/Music; a relative
  // XDG_MUSIC_DIR falls through to the file.
  const Case cases[] = {
      {"the variable", {{"HOME", home}, {"XDG_MUSIC_DIR", "/data/music"}}, "/data/music"},
      {"a relative variable is passed over", {{"HOME", home}, {"XDG_MUSIC_DIR", "music"}}, home + "/Musik"},
      {"the desktop's file in ~/.config", {{"HOME", home}}, home + "/Musik"},
      {"the desktop's file in XDG_CONFIG_HOME", {{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("elsewhere")}},
       "/srv/Lieder"},
      {"a file that gives nothing", {{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("broken")}}, home + "/Music"},
      {"no file", {{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("nothing")}}, home + "/Music"},
      {"no home", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stands in for getenv: an unset name gives nullptr, and the returned pointer stays valid
    // while the case's map lives.
    const auto lookup = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(desktopMusicFolder(lookup), c.folder);
  }
}
