// Copy under a free name: temporary file, then a rename that never replaces.
#include "platform/FileCopy.h"

#include "util/AtomicWrite.h"
#include "util/StopPoint.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxNameAttempts = 10000;

bool copyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

bool copyToFreeName(const std::string& source, const std::string& folder,
                    const FreeNameCandidate& nameFor, std::string& placed, std::string& error) {
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the folder '" + folder + "': " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "'" + folder + "' is not a folder";
    return false;
  }
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    error = "cannot read '" + source + "': " + std::strerror(errno);
    return false;
  }
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    error = "'" + source + "' is not a regular file";
    return false;
  }
  // Held under the atomic writer's lock while it is written and named: a start-up clean-up
  // removes it only once this process is gone.
  std::string temporary = folder + "/" + kFreeNameCopyPrefix + "XXXXXX";
  const int out = createLockedTemporary(temporary);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    error = "cannot write into '" + folder + "': " + std::strerror(e);
    return false;
  }
  const bool copied = copyBytes(in, out);
  const int copyErrno = errno;
  ::close(in);
  // The close reports a late write error; a second descriptor of the open file keeps the lock
  // until the copy has its name.
  const int lock = ::fcntl(out, F_DUPFD_CLOEXEC, 0);
  const bool closed = ::close(out) == 0;
  const int closeErrno = errno;
  const auto release = [lock] {
    if (lock >= 0) ::close(lock);
  };
  if (!copied || !closed) {
    ::unlink(temporary.c_str());
    release();
    // The error of the call that failed: a read of the source, or a write into the folder (a
    // full disk), which the close may report late.
    error = "cannot copy '" + source + "' into '" + folder + "': " + std::strerror(copied ? closeErrno : copyErrno);
    return false;
  }
  stopPointForTests("free-name-copy");
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const std::string target = folder + "/" + nameFor(attempt);
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      placed = target;
      release();
      return true;
    }
    if (errno != EEXIST) {
      error = "cannot name '" + target + "': " + std::strerror(errno);
      break;
    }
  }
  if (error.empty()) error = "no free name left in '" + folder + "'";
  ::unlink(temporary.c_str());
  release();
  return false;
}

bool isFreeNameCopyTemporary(const std::string& name) {
  const size_t prefix = std::char_traits<char>::length(kFreeNameCopyPrefix);
  return name.size() == prefix + 6 && name.compare(0, prefix, kFreeNameCopyPrefix) == 0 && hasUniqueLetters(name);
}

std::string fileTimeStamp(long long secondsSinceEpoch) {
  const std::time_t t = std::time_t(secondsSinceEpoch);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}
