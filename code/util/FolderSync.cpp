// fsync of folders and of copied trees.
#include "util/FolderSync.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool syncPath(const std::string& path, int flags, std::string* error)
{
    // A folder may be reached through a link (a documents folder often is); a file never is.
    const int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC | ((flags & O_DIRECTORY) ? 0 : O_NOFOLLOW));
    int code = fd < 0 ? errno : 0;
    if (fd >= 0) {
        while (::fsync(fd) != 0) {
            if (errno == EINTR)
                continue;
            // A file system that cannot sync a folder (EINVAL) keeps its names as well as it
            // can; that is not a failure of the save.
            if (errno != EINVAL || !(flags & O_DIRECTORY))
                code = errno;
            break;
        }
        ::close(fd);
    }
    if (code == 0)
        return true;
    if (error && error->empty())
        *error = "cannot sync " + path + ": " + std::strerror(code);
    return false;
}

} // namespace

bool syncFolder(const std::string& folder, std::string* error)
{
    return syncPath(folder, O_DIRECTORY, error);
}

bool syncTree(const std::string& root, std::string* error)
{
    DIR* dir = ::opendir(root.c_str());
    if (!dir)
        return syncFolder(root, error);
    bool synced = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = root + "/" + name;
        struct stat info{};
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            synced = syncTree(path, error) && synced;
        else if (S_ISREG(info.st_mode))
            synced = syncPath(path, 0, error) && synced;
    }
    ::closedir(dir);
    return syncFolder(root, error) && synced;
}
