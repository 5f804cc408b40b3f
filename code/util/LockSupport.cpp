// The check of flock's errors and the one warning of a file system that cannot lock.
#include "util/LockSupport.h"

#include "util/Mutex.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <vector>

bool locksUnsupported(int code)
{
    return code == ENOLCK || code == EOPNOTSUPP || code == ENOSYS || code == EINVAL;
}

void sayLocksUnavailable(const std::string& path, int code)
{
    // The file systems already named: a handful at most (the documents', the caches').
    static Mutex mutex;
    static std::vector<dev_t> said;
    struct stat info {};
    const dev_t device = ::stat(path.c_str(), &info) == 0 ? info.st_dev : dev_t(0);
    {
        std::lock_guard<Mutex> hold(mutex);
        if (std::find(said.begin(), said.end(), device) != said.end())
            return;
        said.push_back(device);
    }
    std::fprintf(stderr, "tessaro: locks are not available in '%s' (%s); working there without the guard against a "
                         "second Tessaro on it\n",
                 path.c_str(), std::strerror(code));
}
