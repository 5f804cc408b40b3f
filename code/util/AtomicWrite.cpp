// Whole-file writes through a temporary file, fsync, rename and a sync of the folder.
#include "util/AtomicWrite.h"

#include "util/FolderSync.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The folder that holds `path` ("." for a bare name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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
    std::string temporary = atomicTemporaryTemplate(path);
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
    // The rename lives in the folder: until the folder reaches the disk, a power cut can
    // bring back the old name's file (or none) although the save said it was done.
    return syncFolder(folderOf(path), error);
}

namespace {
constexpr const char kTemporaryInfix[] = ".tmp-";
constexpr size_t kTemporaryInfixLength = sizeof kTemporaryInfix - 1;
constexpr size_t kUniqueLength = 6; // mkstemp's XXXXXX
} // namespace

std::string atomicTemporaryTemplate(const std::string& path)
{
    return path + kTemporaryInfix + std::string(kUniqueLength, 'X');
}

bool isAtomicTemporaryName(const std::string& name)
{
    const size_t tail = kTemporaryInfixLength + kUniqueLength;
    if (name.size() <= tail || name.compare(name.size() - tail, kTemporaryInfixLength, kTemporaryInfix) != 0)
        return false;
    for (size_t i = name.size() - kUniqueLength; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int removeAtomicLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isAtomicTemporaryName(name))
            continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
