// The desktop's own folders for the user's files, found as the desktop's tools find them.
#pragma once

#include "platform/StorageRoots.h"

#include <cstdlib>
#include <string>

// The music folder: $XDG_MUSIC_DIR, else the XDG_MUSIC_DIR line of user-dirs.dirs in
// $XDG_CONFIG_HOME (else ~/.config), else ~/Music. "" without a home. `env` looks the variables up.
std::string desktopMusicFolder(const EnvironmentLookup& env = std::getenv);

// The home folder: $HOME when it is an absolute path, else "". `env` looks the variable up.
std::string desktopHomeFolder(const EnvironmentLookup& env = std::getenv);

// The folder that the text of a user-dirs.dirs file gives `key` (as "XDG_MUSIC_DIR"), or "" when
// no line gives one. A value is "$HOME/..." (the home put in) or an absolute path, in double
// quotes, a backslash taking the next character as it is; the last line that gives the key
// counts, as in the shell that reads the file. Anything else on a line makes it count for nothing.
std::string userDirFromText(const std::string& text, const std::string& key, const std::string& home);
