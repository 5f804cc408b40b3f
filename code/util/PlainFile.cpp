// Non-blocking, regular-files-only opening and whole-file reading.
#include "util/PlainFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets each output that is given and returns -1, the failure value of openPlainFile.
int refuse(PlainFileStatus what, const std::string& text, PlainFileStatus* status, std::string* error)
{
    if (status)
        *status = what;
    if (error)
        *error = text;
    return -1;
}

// 8388608 gives "8 MiB"; 1500000 is not a whole number of MiB and gives "1500000 bytes".
std::string capText(size_t maxBytes)
{
    constexpr size_t kMiB = size_t(1) << 20;
    if (maxBytes >= kMiB && maxBytes % kMiB == 0)
        return std::to_string(maxBytes / kMiB) + " MiB";
    return std::to_string(maxBytes) + " bytes";
}

} // namespace

int openPlainFile(const std::string& path, PlainFileStatus* status, std::string* error)
{
    // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        // A FIFO with no writer still opens here because of O_NONBLOCK, and is then refused as
        // NotPlain.
        return refuse(code == ENOENT ? PlainFileStatus::Missing : PlainFileStatus::Failed,
                      "cannot open " + path + ": " + std::strerror(code), status, error);
    }
    struct stat info {};
    // fstat of the open descriptor checks the very file that will be read, not whatever the path
    // names later.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(PlainFileStatus::NotPlain, path + ": not a plain file", status, error);
    }
    // A regular file never blocks; the flag goes so that callers (libraries too) see a plain
    // descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    // When F_GETFL fails, the descriptor is returned with the flag still set.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (status)
        *status = PlainFileStatus::Read;
    return fd;
}

PlainFileStatus readPlainFile(const std::string& path, std::string& bytes, size_t maxBytes, std::string* error)
{
    bytes.clear();
    PlainFileStatus status = PlainFileStatus::Failed;
    const int fd = openPlainFile(path, &status, error);
    if (fd < 0)
        return status;
    const auto tooLarge = [&] {
        ::close(fd);
        bytes.clear();
        bytes.shrink_to_fit();
        if (error)
            *error = path + ": file too large (more than " + capText(maxBytes) + ")";
        return PlainFileStatus::TooLarge;
    };
    struct stat info {};
    // A file already over the cap is refused before any memory is taken for it.
    if (::fstat(fd, &info) == 0 && uint64_t(info.st_size) > maxBytes)
        return tooLarge();
    // One byte more than the size said: a file that grew past the cap since is still caught.
    const size_t want = (::fstat(fd, &info) == 0 ? size_t(info.st_size) : maxBytes) + 1;
    // With maxBytes 100 and a 40-byte file, want is 41; a read of 40 bytes leaves room, so the
    // next read returns 0 and the loop ends.
    bytes.resize(want < maxBytes + 1 ? want : maxBytes + 1);
    size_t filled = 0;
    for (;;) {
        // A full buffer means the file may have grown. If more than maxBytes bytes are in, it is
        // TooLarge; otherwise the buffer doubles, capped at maxBytes + 1. For 100: 41, then 82,
        // then 101.
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return tooLarge();
            bytes.resize(bytes.size() * 2 < maxBytes + 1 ? bytes.size() * 2 : maxBytes + 1);
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            // A failed read leaves no partial contents in bytes.
            bytes.clear();
            if (error)
                *error = "cannot read " + path + ": " + std::strerror(code);
            return PlainFileStatus::Failed;
        }
        if (n == 0)
            break;
        filled += size_t(n);
    }
    ::close(fd);
    if (filled > maxBytes)
        return tooLarge();
    // The buffer is cut back to the bytes actually read.
    bytes.resize(filled);
    return PlainFileStatus::Read;
}
