// File operations over POSIX calls. Walks decide by lstat and never descend into links.
#include "util/FileSystem.h"

#include "util/AtomicWrite.h"
#include "util/NameCheck.h"
#include "util/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

FileSystem* mainFileSystem = nullptr;

namespace {

enum class EntryKind { Missing, File, Directory, Link, Other };

EntryKind kindOf(const std::string& path)
{
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0)
        return EntryKind::Missing;
    if (S_ISLNK(info.st_mode))
        return EntryKind::Link;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Directory;
    if (S_ISREG(info.st_mode))
        return EntryKind::File;
    return EntryKind::Other;
}

// Kind of a directory entry: d_type where the file system fills it in, else lstat.
EntryKind kindOf(const dirent* entry, const std::string& path)
{
    switch (entry->d_type) {
    case DT_DIR: return EntryKind::Directory;
    case DT_REG: return EntryKind::File;
    case DT_LNK: return EntryKind::Link;
    case DT_UNKNOWN: return kindOf(path);
    default: return EntryKind::Other;
    }
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls visit(name, childPath, kind) for each entry but "." and ".."; false when the
// folder cannot be opened. visit returns false to stop.
template <typename Visit>
bool forEachEntry(const std::string& folder, Visit visit)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir)) {
        if (isDotOrDotDot(entry->d_name))
            continue;
        std::string child = folder + "/" + entry->d_name;
        if (!visit(std::string(entry->d_name), child, kindOf(entry, child)))
            break;
    }
    closedir(dir);
    return true;
}

} // namespace

bool pathIsFile(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool pathIsDirectory(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int copyFileAtPath(const std::string& source, const std::string& target, std::string* failure)
{
    const auto fail = [&](const std::string& why) {
        if (failure)
            *failure = why;
        return -1;
    };
    std::string openError;
    const int in = openPlainFile(source, nullptr, &openError);
    if (in < 0)
        return fail(openError);
    struct stat info{};
    struct stat targetInfo{};
    if (fstat(in, &info) != 0) {
        close(in);
        return fail("cannot read " + source + ": " + std::strerror(errno));
    }
    // Nothing is written through or over a link, and the source is never copied onto itself
    // (the same path, or a hard link to it).
    if (lstat(target.c_str(), &targetInfo) == 0 &&
        (S_ISLNK(targetInfo.st_mode) || (targetInfo.st_dev == info.st_dev && targetInfo.st_ino == info.st_ino))) {
        close(in);
        return fail(target + (S_ISLNK(targetInfo.st_mode) ? ": is a link, not written through"
                                                          : ": is the source itself"));
    }
    // The bytes go to a temporary file beside the target (the atomic writer's pattern, so a
    // leftover after a crash is cleaned at the next start) and replace the target only when
    // every one of them was written and the file closed: a full disk leaves the old target,
    // never a truncated one.
    std::string temporary = atomicTemporaryTemplate(target);
    const int out = createLockedTemporary(temporary);
    if (out < 0) {
        const int code = errno;
        close(in);
        return fail("cannot write beside " + target + ": " + std::strerror(code));
    }
    int code = 0;
    char buffer[64 * 1024];
    while (code == 0) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno != EINTR)
                code = errno;
            continue;
        }
        for (ssize_t done = 0; done < got && code == 0;) {
            const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                code = put < 0 ? errno : ENOSPC;
            else
                done += put;
        }
    }
    close(in);
    if (code == 0) {
        // A copy keeps the source's mode, not the one the umask gives a new file.
        fchmod(out, info.st_mode & 07777);
        const timespec times[2] = {info.st_atim, info.st_mtim};
        futimens(out, times);
    }
    // The close reports a late write error, so it comes before the rename; a second descriptor
    // of the same open file keeps the lock (which tells other instances that the temporary is
    // being written) until the file has its name.
    const int lock = fcntl(out, F_DUPFD_CLOEXEC, 0);
    if (close(out) != 0 && code == 0)
        code = errno;
    if (code == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
        code = errno;
    if (code != 0)
        unlink(temporary.c_str());
    if (lock >= 0)
        close(lock);
    if (code != 0)
        return fail("cannot copy " + source + " to " + target + ": " + std::strerror(code));
    return 0;
}

int copyTreeAtPath(const std::string& source, const std::string& target, const std::string* exclusionFolder,
                   std::string* failure)
{
    const auto note = [&](const std::string& why) {
        if (failure && failure->empty())
            *failure = why;
        return -1;
    };
    // Nothing is written through a link on the target side: a link there could point anywhere.
    if (kindOf(target) == EntryKind::Link)
        return note(target + ": is a link, not written through");
    if (makeDirectoriesAtPath(target, 1) != 1)
        return note("cannot make the folder " + target + ": " + std::strerror(errno));
    int result = 0;
    const bool opened = forEachEntry(source, [&](const std::string& name, const std::string& child, EntryKind kind) {
        const std::string targetChild = target + "/" + name;
        if (kind == EntryKind::Directory) {
            if (name[0] != '.' && copyTreeAtPath(child, targetChild, exclusionFolder, failure) != 0)
                result = -1;
        } else if (kind == EntryKind::File) {
            std::string why;
            if (!(exclusionFolder && treeContainsName(*exclusionFolder, name)) &&
                copyFileAtPath(child, targetChild, &why) != 0)
                result = note(why);
        }
        // Links and special files are never copied.
        return true;
    });
    if (!opened)
        return note("cannot read the folder " + source + ": " + std::strerror(errno));
    return result;
}

int renamePath(const std::string& oldPath, const std::string& newPath)
{
    return std::rename(oldPath.c_str(), newPath.c_str()) == 0 ? 0 : -1;
}

int removeFileAtPath(const std::string& path)
{
    if (path == "." || path == "..")
        return -1;
    return unlink(path.c_str()) == 0 ? 0 : -1;
}

int removeTreeAtPath(const std::string& path)
{
    // A link is removed as itself, never descended into, also when it is the path given.
    if (kindOf(path) == EntryKind::Link)
        return unlink(path.c_str()) == 0 ? 0 : -1;
    int result = 0;
    const bool opened = forEachEntry(path, [&](const std::string&, const std::string& child, EntryKind kind) {
        if (kind == EntryKind::Missing)
            result = -1;
        else if (kind == EntryKind::Directory)
            result = removeTreeAtPath(child);
        else
            result = unlink(child.c_str()) == 0 ? 0 : -1; // a link is removed, never followed
        return result == 0;
    });
    if (!opened)
        return -1;
    if (result != 0)
        return result;
    return rmdir(path.c_str()) == 0 ? 0 : -1;
}

int makeDirectoriesAtPath(const std::string& path, int force)
{
    if (pathIsDirectory(path))
        return force == 0 ? -1 : 1;
    if (path.empty())
        return 0;
    // Create each missing intermediate, left to right.
    for (std::string::size_type slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return pathIsDirectory(path) ? 1 : 0;
        if (slash == std::string::npos)
            break;
    }
    return pathIsDirectory(path) ? 1 : 0;
}

std::vector<std::string> listDirectoryAtPath(const std::string& path, bool directoriesOnly)
{
    std::vector<std::string> names;
    forEachEntry(path, [&](const std::string& name, const std::string&, EntryKind kind) {
        if (!directoriesOnly || kind == EntryKind::Directory)
            names.push_back(name);
        return true;
    });
    // Byte order, so every listing (and what is numbered from it) is the same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

bool treeContainsName(const std::string& folder, const std::string& name)
{
    bool found = false;
    forEachEntry(folder, [&](const std::string& entryName, const std::string& child, EntryKind kind) {
        if (kind == EntryKind::Directory)
            found = entryName[0] != '.' && treeContainsName(child, name);
        else if (kind == EntryKind::File)
            found = entryName == name;
        return !found;
    });
    return found;
}

bool isSafePathComponent(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool isValidDocumentName(const std::string& name)
{
    return isSafePathComponent(name) && name[0] != '.';
}

std::string documentNameProblem(const std::string& name)
{
    if (name.empty())
        return "A name cannot be empty.";
    if (name[0] == '.')
        return "A name cannot start with a dot.";
    const std::string why = nameCharacterProblem(name);
    if (!why.empty())
        return why;
    return isValidDocumentName(name) ? std::string() : "This name cannot be used.";
}

FileSystem::FileSystem(std::string bundleRoot, std::string documentsRoot, std::string cachesRoot)
    : _bundleRoot(std::move(bundleRoot)), _documentsRoot(std::move(documentsRoot)), _cachesRoot(std::move(cachesRoot))
{
}

std::string FileSystem::bundlePath(const std::string& relative) const { return _bundleRoot + "assets/" + relative; }
std::string FileSystem::documentsPath(const std::string& relative) const { return _documentsRoot + relative; }
std::string FileSystem::cachesPath(const std::string& relative) const { return _cachesRoot + relative; }

int FileSystem::copyTreeSkippingSamples(const std::string& source, const std::string& target) const
{
    const std::string samples = bundlePath("samples");
    return copyTreeAtPath(source, target, &samples);
}
