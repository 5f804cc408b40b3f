// The mode of a new file or folder, from the umask read once per process.
#include "util/NewFileMode.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The "Umask:" line of /proc/self/status (Linux 4.7 and later), read without changing anything;
// -1 when the file cannot be read or holds no such line.
int umaskFromProc()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::string status;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        status.append(buffer, size_t(n));
    }
    ::close(fd);
    constexpr const char kField[] = "\nUmask:";
    const size_t at = status.find(kField);
    if (at == std::string::npos)
        return -1;
    const char* start = status.c_str() + at + sizeof kField - 1;
    char* end = nullptr;
    const long mask = std::strtol(start, &end, 8);
    if (end == start || mask < 0 || mask > 0777)
        return -1;
    return int(mask);
}

mode_t readUmask()
{
    if (const int mask = umaskFromProc(); mask >= 0)
        return mode_t(mask);
    // Without /proc, umask() is the only way to learn the mask, and it sets one at the same
    // time: it is set back at once. This is not thread-safe: a file another thread makes
    // between the two calls gets the stand-in mask, which keeps it private (077) rather than
    // open. Only the first call of newFileMode() or newFolderMode() can come here.
    const mode_t mask = ::umask(S_IRWXG | S_IRWXO);
    ::umask(mask);
    return mask;
}

// A function-local static: read once, by whichever thread comes first, the others waiting.
mode_t processUmask()
{
    static const mode_t mask = readUmask();
    return mask;
}

} // namespace

mode_t newFileMode()
{
    return 0666 & ~processUmask();
}

mode_t newFolderMode()
{
    return 0777 & ~processUmask();
}
