// File operations over POSIX calls. Walks decide by lstat and never descend into links.
#include "util/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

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

int copyFileAtPath(const std::string& source, const std::string& target)
{
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    struct stat info{};
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(in);
        return -1;
    }
    // Opened without truncating: when the target is the source itself (the same path, or a hard
    // link to it), truncating would empty the file before a single byte is read.
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, info.st_mode & 07777);
    if (out < 0) {
        close(in);
        return -1;
    }
    struct stat targetInfo{};
    if (fstat(out, &targetInfo) != 0 || (targetInfo.st_dev == info.st_dev && targetInfo.st_ino == info.st_ino) ||
        ftruncate(out, 0) != 0) {
        close(out);
        close(in);
        return -1;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok)
            break;
    }
    if (ok) {
        fchmod(out, info.st_mode & 07777);
        const timespec times[2] = {info.st_atim, info.st_mtim};
        futimens(out, times);
    }
    if (close(out) != 0)
        ok = false;
    close(in);
    return ok ? 0 : -1;
}

int copyTreeAtPath(const std::string& source, const std::string& target, const std::string* exclusionFolder)
{
    // Nothing is written through a link on the target side: a link there could point anywhere.
    if (kindOf(target) == EntryKind::Link)
        return -1;
    makeDirectoriesAtPath(target, 1);
    int result = 0;
    forEachEntry(source, [&](const std::string& name, const std::string& child, EntryKind kind) {
        const std::string targetChild = target + "/" + name;
        if (kind == EntryKind::Directory) {
            if (name[0] != '.' && copyTreeAtPath(child, targetChild, exclusionFolder) != 0)
                result = -1;
        } else if (kind == EntryKind::File) {
            if (kindOf(targetChild) == EntryKind::Link)
                result = -1;
            else if (!(exclusionFolder && treeContainsName(*exclusionFolder, name)))
                copyFileAtPath(child, targetChild);
        }
        // Links and special files are never copied.
        return true;
    });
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
        if (!prefix.empty() && mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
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
    for (const unsigned char c : name) {
        if (c == '/')
            return "A name cannot hold a slash (/).";
        if (c == '\\')
            return "A name cannot hold a backslash (\\).";
        if (c < 0x20 || c == 0x7F)
            return "A name cannot hold control characters such as tabs or line breaks.";
    }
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
