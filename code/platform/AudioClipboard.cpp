// Audio copy and paste: the clipboard folder's names and limit, the desktop clipboard's text.
#include "platform/AudioClipboard.h"

#include "platform/ClipboardRecord.h"
#include "platform/FileCopy.h"
#include "util/PlainFile.h"

#include <sndfile.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

bool allDigits(const std::string& s, size_t from, size_t count) {
  if (from + count > s.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Sort key of a copy name: its stamp, then its suffix (none = 1).
struct CopyKey {
  std::string stamp;
  long suffix;
  bool operator<(const CopyKey& o) const { return stamp != o.stamp ? stamp < o.stamp : suffix < o.suffix; }
};

CopyKey keyOf(const std::string& name) {
  // "copy-" (5) + "YYYYMMDD-HHMMSS" (15), then "-N" or nothing, then ".wav".
  CopyKey key{name.substr(5, 15), 1};
  const size_t end = name.size() - 4;
  if (end > 20) key.suffix = std::stol(name.substr(21, end - 21));
  return key;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes; false for a broken escape or an encoded NUL.
bool percentDecode(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size()) return false;
    const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool isReadableAudioFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0)
    return false;
  SF_INFO info{};
  // Non-blocking and plain files only; sndfile closes the descriptor with the file.
  const int fd = openPlainFile(path);
  SNDFILE* f = fd < 0 ? nullptr : sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!f) return false;
  sf_close(f);
  return info.channels > 0 && info.samplerate > 0;
}

}  // namespace

std::string clipboardFolder(const std::string& documentsDir) { return documentsDir + "clipboard"; }

bool isClipboardCopyName(const std::string& name) {
  if (name.size() < 24 || name.compare(0, 5, "copy-") != 0 ||
      name.compare(name.size() - 4, 4, ".wav") != 0)
    return false;
  if (!allDigits(name, 5, 8) || name[13] != '-' || !allDigits(name, 14, 6)) return false;
  const size_t end = name.size() - 4;
  if (end == 20) return true;
  // A suffix: "-" and 1 to 5 digits, not starting with 0.
  return name[20] == '-' && end - 21 >= 1 && end - 21 <= 5 && name[21] != '0' &&
         allDigits(name, 21, end - 21);
}

std::vector<std::string> listClipboardCopies(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      struct stat st {};
      if (isClipboardCopyName(name) && ::lstat((folder + "/" + name).c_str(), &st) == 0 &&
          S_ISREG(st.st_mode))
        names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return keyOf(a) < keyOf(b); });
  return names;
}

bool copyIntoClipboard(const std::string& documentsDir, const std::string& source, long long now,
                       bool removeOldCopies, std::string& placed, std::string& error) {
  const std::string folder = clipboardFolder(documentsDir);
  const std::string stamp = fileTimeStamp(now);
  if (!copyToFreeName(source, folder,
                      [&](int attempt) {
                        std::string name = "copy-" + stamp;
                        if (attempt > 1) {
                          name += '-';
                          name += std::to_string(attempt);
                        }
                        return name + ".wav";
                      },
                      placed, error))
    return false;
  // The copy is in place: from here on a failure only means it is kept past the limit.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return true;
  const std::string name = placed.substr(placed.rfind('/') + 1);
  RecordedCopy copy;
  if (describeCopy(folderFd, name, copy)) {
    updateClipboardRecord(folderFd, [&](std::vector<RecordedCopy>& copies) {
      std::erase_if(copies, [&](const RecordedCopy& c) { return c.name == copy.name; });
      copies.push_back(copy);
      if (!removeOldCopies) return;
      // Oldest first in the record's order, the order they were made: with the clock standing
      // still (headless), a name freed by the trim is taken again by the next copy, so names do
      // not tell the order. Only the record's own copies, each still the file it wrote.
      while (copies.size() > size_t(kClipboardCopiesKept)) {
        if (::unlinkat(folderFd, copies.front().name.c_str(), 0) != 0 && errno != ENOENT) break;
        copies.erase(copies.begin());
      }
    });
  }
  ::close(folderFd);
  return true;
}

std::string fileUriFor(const std::string& absolutePath) {
  static const char* kHex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : absolutePath) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += char(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

std::string audioPathFromClipboardText(const std::string& text) {
  // One line: a single trailing line break is allowed, nothing more.
  std::string line = text;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line.find_first_of("\r\n") != std::string::npos) return "";
  // A NUL would cut the name the file system sees short of the text.
  if (line.find('\0') != std::string::npos) return "";
  std::string path;
  if (line.compare(0, 7, "file://") == 0) {
    std::string rest = line.substr(7);
    if (rest.compare(0, 10, "localhost/") == 0) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') return "";  // another host, or no path
    if (!percentDecode(rest, path)) return "";
  } else if (line[0] == '/') {
    path = line;
  } else {
    return "";
  }
  return isReadableAudioFile(path) ? path : "";
}

std::string chooseAudioToPaste(const std::string& clipboardText, const std::string& documentsDir) {
  std::string path = audioPathFromClipboardText(clipboardText);
  if (!path.empty()) return path;
  const std::string folder = clipboardFolder(documentsDir);
  const std::vector<std::string> copies = listClipboardCopies(folder);
  return copies.empty() ? "" : folder + "/" + copies.back();
}
