// Whole-file writes through a temporary file, fsync and rename.
#include "util/AtomicWrite.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool fail(std::string* error, const std::string& what, const std::string& path, int code)
{
    if (error)
        *error = what + " " + path + ": " + std::strerror(code);
    return false;
}
} // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error)
{
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, std::string* error)
{
    if (path.empty() || path.back() == '/')
        return fail(error, "cannot write", path, EISDIR);
    // mkstemp makes the name unique, so two writers of one target never share a temporary.
    std::string temporary = path + ".tmp-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return fail(error, "cannot create a file beside", path, errno);
    temporary = name.data();
    // Presets and settings are the user's documents: readable by others like any saved file.
    fchmod(fd, 0644);

    size_t written = 0;
    const char* data = static_cast<const char*>(bytes);
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail(error, "cannot write", path, code);
        }
        written += size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(error, "cannot sync", path, code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot write", path, code);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot replace", path, code);
    }
    // The folder is not synced: after a crash the name holds the old file or the new one,
    // both whole, which is all a document needs (and it halves the cost of a save).
    return true;
}
