// Whole-file writes through a temporary file, fsync, rename and a sync of the folder.
#include "util/AtomicWrite.h"

#include "util/FileSystem.h"
#include "util/FolderSync.h"
#include "util/LockSupport.h"
#include "util/NewFileMode.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <cstring>
#include <sys/file.h>
#include <sys/random.h>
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
    // mkstemp makes the name unique, so two writers of one target never share a temporary;
    // the lock it is held under keeps other instances' clean-ups away from it.
    std::string temporary = atomicTemporaryTemplate(path);
    const int fd = createLockedTemporary(temporary);
    if (fd < 0)
        return fail(error, "cannot create a file beside", path, errno);
    // The temporary already has the mode a new file gets (the user's umask decides), which the
    // rename carries to the target.

    size_t written = 0;
    const char* data = static_cast<const char*>(bytes);
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::unlink(temporary.c_str());
            ::close(fd);
            return fail(error, "cannot write", path, code);
        }
        written += size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        return fail(error, "cannot sync", path, code);
    }
    // Renamed while the lock is still held: until then the temporary is visibly in use.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        return fail(error, "cannot replace", path, code);
    }
    // The bytes reached the disk with the fsync above: a close error can lose nothing more.
    ::close(fd);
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
    return name.size() > tail && name.compare(name.size() - tail, kTemporaryInfixLength, kTemporaryInfix) == 0 &&
           hasUniqueLetters(name);
}

bool hasUniqueLetters(const std::string& name, size_t suffixLength)
{
    if (name.size() < suffixLength + kUniqueLength)
        return false;
    const size_t start = name.size() - suffixLength - kUniqueLength;
    for (size_t i = start; i < start + kUniqueLength; ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

namespace {
// True when the name `path` still refers to the file open as `fd` (the same inode).
bool nameHolds(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// The folder of `path` as the user knows it: a temporary folder on the way (a factory install's
// "presets.tmp-XXXXXX") and what is below it are left out.
std::string shownFolder(const std::string& path)
{
    const std::string folder = folderOf(path);
    for (size_t start = 0; start < folder.size();) {
        const size_t end = std::min(folder.find('/', start), folder.size());
        if (isAtomicTemporaryName(folder.substr(start, end - start)))
            return start > 1 ? folder.substr(0, start - 1) : folder.substr(0, start);
        start = end + 1;
    }
    return folder;
}

// Takes the lock on `fd` (open at `path`) without waiting. True when it is held, or when the
// file system cannot lock at all: the entry is then used without the guard, and that is said
// once.
bool lockOrGoWithout(int fd, const std::string& path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    const int code = errno;
    if (!locksUnsupported(code))
        return false;
    sayLocksUnavailable(shownFolder(path), code);
    return true;
}

// Makes a new entry from the template with `make` (which returns its open descriptor, or -1)
// until one is made and locked; the template then names it. A clean-up that found the name in
// the moment between its creation and the lock may hold the lock or have removed the name:
// what was made is then removed (when the name is still it) and another one is made.
template <class Make>
int createLocked(std::string& pathTemplate, bool folder, Make make)
{
    constexpr int kCreateAttempts = 16;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = pathTemplate;
        const int fd = make(name);
        if (fd < 0)
            return -1;
        const bool locked = lockOrGoWithout(fd, name);
        const bool named = nameHolds(fd, name);
        if (locked && named) {
            pathTemplate = name;
            return fd;
        }
        // A clean-up that holds the lock removes it too; whichever comes second finds no name.
        if (named && folder)
            ::rmdir(name.c_str());
        else if (named)
            ::unlink(name.c_str());
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Fills the template's six "X" (ending `suffixLength` characters before its end) with letters and
// digits, as mkstemp does.
bool fillUnique(std::string& name, int suffixLength)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const size_t tail = size_t(suffixLength) + kUniqueLength;
    if (suffixLength < 0 || name.size() < tail || name.compare(name.size() - tail, kUniqueLength, "XXXXXX") != 0)
        return false;
    unsigned char random[kUniqueLength];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
        return false;
    for (size_t i = 0; i < kUniqueLength; ++i)
        name[name.size() - tail + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    return true;
}

// The file is made without a name, locked, and only then given one (O_TMPFILE and linkat), so
// that no clean-up can ever find it unlocked while its writer lives. -2 where the file system
// or the system cannot do this (then the file is made by name and locked at once).
int createLockedUnnamed(std::string& pathTemplate, int suffixLength)
{
    const int fd = ::open(folderOf(pathTemplate).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -2 : -1;
    // Nothing can hold the lock of a file without a name: only a file system that cannot lock
    // refuses it (the file is then named without the guard) or something unforeseen (the file is
    // dropped and made by name).
    if (!lockOrGoWithout(fd, pathTemplate)) {
        ::close(fd);
        return -2;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string name = pathTemplate;
        if (!fillUnique(name, suffixLength)) {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            pathTemplate = name;
            return fd;
        }
        if (errno == EEXIST)
            continue;
        const int code = errno;
        ::close(fd);
        errno = code;
        // Without /proc the name cannot be given this way.
        return code == ENOENT || code == EPERM || code == EOPNOTSUPP ? -2 : -1;
    }
    ::close(fd);
    errno = EEXIST;
    return -1;
}
} // namespace

int createLockedTemporary(std::string& pathTemplate, int suffixLength)
{
    int fd = createLockedUnnamed(pathTemplate, suffixLength);
    if (fd == -2)
        fd = createLocked(pathTemplate, false,
                          [suffixLength](std::string& name) { return ::mkostemps(name.data(), suffixLength, O_CLOEXEC); });
    // Both ways make a private file (0600); it becomes the file a plain open(path, O_CREAT,
    // 0666) would have made, before any rename gives it its final name. Where the file system
    // refuses the change (a FAT drive keeps no modes of its own), the file is used as it is.
    if (fd >= 0)
        ::fchmod(fd, newFileMode());
    return fd;
}

int createLockedTemporaryFolder(std::string& pathTemplate)
{
    return createLocked(pathTemplate, true, [](std::string& name) {
        if (!::mkdtemp(name.data()))
            return -1;
        return ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
}

bool removeIfWriterGone(const std::string& path, bool folder)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    // A writer alive holds the lock; its death releases it. The name is checked again under the
    // lock: a writer that finished has renamed its file away (the name then names nothing, or
    // the check sees another file). Where the file system cannot lock, no writer can be seen:
    // the leftover goes all the same, or every killed run would add to what stays there for
    // good (a live writer whose temporary went fails its save and says so).
    bool removed = false;
    if (lockOrGoWithout(fd, path) && nameHolds(fd, path))
        removed = folder ? removeTreeAtPath(path) == 0 : ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

int removeAtomicLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (isAtomicTemporaryName(name) && removeIfWriterGone(folder + "/" + name, false))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
