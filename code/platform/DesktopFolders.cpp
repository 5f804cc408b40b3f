/*
 * Finds the user's home and music folders from environment variables and the desktop's
 * user-dirs.dirs file. desktopMusicFolder tries $XDG_MUSIC_DIR, then reads user-dirs.dirs through
 * readPlainFile (capped at kMaxUserDirsBytes) and hands its text to userDirFromText.
 * userDirFromText splits the text into lines and asks valueOfLine about each one. Each step falls
 * through to the next when it gives no absolute folder, ending at home + "/Music".
 */
#include "platform/DesktopFolders.h"

#include "util/PlainFile.h"

#include <cstddef>

namespace {

// The desktop writes a few lines; anything much larger is not its file.
constexpr size_t kMaxUserDirsBytes = 64 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The folder one line gives `key`, or "" when the line does not give it one.
std::string valueOfLine(const std::string& line, const std::string& key, const std::string& home) {
  size_t at = 0;
  while (at < line.size() && isBlank(line[at])) ++at;
  // The key must come right after any leading blanks and be followed directly by '=' and '"', so a
  // line with a space around '=' gives nothing. With home "/home/u", the line
  // XDG_MUSIC_DIR="$HOME/Music" gives "/home/u/Music".
  if (line.compare(at, key.size(), key) != 0) return "";
  at += key.size();
  if (at >= line.size() || line[at] != '=') return "";
  ++at;
  if (at >= line.size() || line[at] != '"') return "";
  ++at;
  std::string value;
  static const std::string kHome = "$HOME";
  // $HOME counts only as a whole word, followed by '/', '"' or the line's end; "$HOMEX" falls to
  // the next test and fails, since it does not start with '/'.
  if (line.compare(at, kHome.size(), kHome) == 0 &&
      (at + kHome.size() == line.size() || line[at + kHome.size()] == '/' || line[at + kHome.size()] == '"')) {
    if (home.empty()) return "";
    value = home;
    at += kHome.size();
  } else if (at >= line.size() || line[at] != '/') {
    return "";  // neither the home nor an absolute path
  }
  for (; at < line.size(); ++at) {
    const char c = line[at];
    // Only blanks may follow the closing quote; anything else, such as a trailing comment, makes
    // the whole line give nothing.
    if (c == '"') {
      for (size_t rest = at + 1; rest < line.size(); ++rest)
        if (!isBlank(line[rest])) return "";
      return value;
    }
    if (c == '\\') {
      // A backslash at the very end leaves the value unclosed, so the line gives nothing.
      if (++at >= line.size()) return "";
      value += line[at];
    } else {
      value += c;
    }
  }
  return "";  // no closing quote
}

}  // namespace

std::string userDirFromText(const std::string& text, const std::string& key, const std::string& home) {
  std::string found;
  size_t start = 0;
  // The `<=` also reads a last line that has no newline; a text that ends in '\n' yields one final
  // empty line, which gives nothing.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string value = valueOfLine(line, key, home);
    // A later giving line replaces an earlier one, so the last one counts.
    if (!value.empty()) found = value;
    start = end + 1;
  }
  return found;
}

std::string desktopHomeFolder(const EnvironmentLookup& env) {
  const char* home = env("HOME");
  // A relative $HOME counts as no home.
  return home && home[0] == '/' ? home : "";
}

std::string desktopMusicFolder(const EnvironmentLookup& env) {
  const char* music = env("XDG_MUSIC_DIR");
  if (music && music[0] == '/') return music;
  const std::string home = desktopHomeFolder(env);
  const char* configVar = env("XDG_CONFIG_HOME");
  const std::string config =
      configVar && configVar[0] == '/' ? std::string(configVar) : home.empty() ? "" : home + "/.config";
  if (!config.empty()) {
    std::string text;
    if (readPlainFile(config + "/user-dirs.dirs", text, kMaxUserDirsBytes) == PlainFileStatus::Read) {
      const std::string named = userDirFromText(text, "XDG_MUSIC_DIR", home);
      if (!named.empty()) return named;
    }
  }
  return home.empty() ? "" : home + "/Music";
}
