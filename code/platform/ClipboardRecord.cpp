// The record of Tessaro's own audio copies in the clipboard folder.
#include "platform/ClipboardRecord.h"

#include "platform/AudioClipboard.h"
#include "util/LockSupport.h"
#include "util/StopPoint.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const kClipboardRecordName = ".tessaro-copies";

namespace {

// The temporary the record is written to; only the holder of the folder's lock touches it.
const char* const kRecordTemporaryName = ".tessaro-copies.new";
// More lines than any trimmed folder holds; the rest of an overlong record is not read.
constexpr size_t kMaxRecordedCopies = 10000;

// The path of the folder open as `folderFd`, for a message.
std::string folderPath(int folderFd) {
  char path[4096];
  const std::string self = "/proc/self/fd/" + std::to_string(folderFd);
  const ssize_t length = ::readlink(self.c_str(), path, sizeof path);
  return length > 0 && size_t(length) < sizeof path ? std::string(path, size_t(length)) : self;
}

bool parseNumber(const std::string& text, unsigned long long& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = unsigned(c - '0');
    if (value > (~0ULL - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool parseLine(const std::string& line, RecordedCopy& copy) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos || fields.size() > 5) break;
    start = space + 1;
  }
  if (fields.size() != 5 || !isClipboardCopyName(fields[0]) || !parseNumber(fields[1], copy.inode) ||
      !parseNumber(fields[2], copy.size) || !parseNumber(fields[3], copy.modifiedSeconds) ||
      !parseNumber(fields[4], copy.modifiedNanoseconds))
    return false;
  copy.name = fields[0];
  return true;
}

// The record's text, or "" when there is none, or when it is not a plain file of its own
// (a link, a folder, a FIFO): such a name is replaced by the next write, never read through.
std::string readRecord(int folderFd) {
  const int fd = ::openat(folderFd, kClipboardRecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buffer[65536];
    while (text.size() < kClipboardRecordMaxBytes) {
      const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, kClipboardRecordMaxBytes - text.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buffer, size_t(n));
    }
  }
  ::close(fd);
  return text;
}

bool writeAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Writes the record whole: a fresh temporary (a leftover of a killed writer, or anything else of
// that name, is unlinked first, so no existing file is ever written through), synced, renamed
// over the record, the folder synced.
bool writeRecord(int folderFd, const std::string& text, std::string* error) {
  ::unlinkat(folderFd, kRecordTemporaryName, 0);
  const int fd = ::openat(folderFd, kRecordTemporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = std::string("cannot write the record of copies: ") + std::strerror(errno);
    return false;
  }
  bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  written = ::close(fd) == 0 && written;
  if (written) stopPointForTests("clipboard-record-rename");
  if (written && ::renameat(folderFd, kRecordTemporaryName, folderFd, kClipboardRecordName) == 0) {
    ::fsync(folderFd);
    return true;
  }
  if (error) *error = std::string("cannot write the record of copies: ") + std::strerror(written ? errno : writeErrno);
  ::unlinkat(folderFd, kRecordTemporaryName, 0);
  return false;
}

bool isInPlace(int folderFd, const RecordedCopy& copy) {
  RecordedCopy now;
  return describeCopy(folderFd, copy.name, now) && now == copy;
}

}  // namespace

std::vector<RecordedCopy> parseClipboardRecord(const std::string& text) {
  std::vector<RecordedCopy> copies;
  size_t start = 0;
  // Whole lines only: a record cut at its cap ends in part of a line.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos && copies.size() < kMaxRecordedCopies;
       start = end + 1) {
    RecordedCopy copy;
    if (!parseLine(text.substr(start, end - start), copy)) continue;
    bool repeated = false;
    for (const RecordedCopy& earlier : copies) repeated = repeated || earlier.name == copy.name;
    if (!repeated) copies.push_back(copy);
  }
  return copies;
}

std::string formatClipboardRecord(const std::vector<RecordedCopy>& copies) {
  std::string text = "# Audio copies Tessaro wrote here: name inode size seconds nanoseconds\n";
  for (const RecordedCopy& c : copies)
    text += c.name + " " + std::to_string(c.inode) + " " + std::to_string(c.size) + " " +
            std::to_string(c.modifiedSeconds) + " " + std::to_string(c.modifiedNanoseconds) + "\n";
  return text;
}

bool describeCopy(int folderFd, const std::string& name, RecordedCopy& copy) {
  struct stat st {};
  if (!isClipboardCopyName(name) || ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || st.st_mtim.tv_sec < 0)
    return false;
  copy.name = name;
  copy.inode = st.st_ino;
  copy.size = (unsigned long long)st.st_size;
  copy.modifiedSeconds = (unsigned long long)st.st_mtim.tv_sec;
  copy.modifiedNanoseconds = (unsigned long long)st.st_mtim.tv_nsec;
  return true;
}

bool updateClipboardRecord(int folderFd, const std::function<void(std::vector<RecordedCopy>&)>& change,
                           std::string* error) {
  // Never waits: while another instance updates the record, this copy stays unrecorded (kept).
  // Where the file system cannot lock, the record is kept without the guard.
  if (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    if (!locksUnsupported(code)) {
      if (error) *error = std::string("the record of copies is busy: ") + std::strerror(code);
      return false;
    }
    sayLocksUnavailable(folderPath(folderFd), code);
  }
  std::vector<RecordedCopy> copies;
  for (const RecordedCopy& copy : parseClipboardRecord(readRecord(folderFd)))
    if (isInPlace(folderFd, copy)) copies.push_back(copy);
  change(copies);
  const bool written = writeRecord(folderFd, formatClipboardRecord(copies), error);
  ::flock(folderFd, LOCK_UN);
  return written;
}

bool removeClipboardRecordLeftover(const std::string& folder) {
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return false;
  bool removed = false;
  // The record's writer holds the folder's lock for as long as its temporary exists: with the
  // lock taken here, whatever carries the name was left by a writer that is gone.
  // Where the file system cannot lock at all, the writer worked without the guard too.
  const bool locked = ::flock(folderFd, LOCK_EX | LOCK_NB) == 0;
  if (locked || locksUnsupported(errno)) {
    struct stat st {};
    if (::fstatat(folderFd, kRecordTemporaryName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      removed = ::unlinkat(folderFd, kRecordTemporaryName, 0) == 0;
    if (locked) ::flock(folderFd, LOCK_UN);
  }
  ::close(folderFd);
  return removed;
}
