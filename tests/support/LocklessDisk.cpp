// The FUSE file system whose files cannot be locked: its mount, and its server as a child.
#include "support/LocklessDisk.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What would let the test program open /dev/fuse after it failed with `error`.
std::string whatAllowsFuse(int error)
{
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return "this kernel or container has no FUSE; loading the fuse module (modprobe fuse), or a container "
               "given /dev/fuse, allows it";
    if (error == EACCES || error == EPERM)
        return "it is root's alone here, and an ordinary user stays one in the tests' user namespace; a "
               "/dev/fuse that anyone may open, mode 0666 as udev makes it, or running the tests as root, allows it";
    return "a /dev/fuse that opens allows it";
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

LocklessDisk::LocklessDisk(std::string folder, std::string backing)
    : _folder(std::move(folder)), _backing(std::move(backing))
{
    std::filesystem::create_directories(_folder);
    std::filesystem::create_directories(_backing);
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        const int error = errno;
        _reason = std::string(kFuseRefusedHere) + ": /dev/fuse cannot be opened: " + std::strerror(error) + " (" +
                  whatAllowsFuse(error) + ")";
        return;
    }
    // The options libfuse's own mount gives; only the owner (the test's user) may look in.
    const std::string options = "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=" + std::to_string(getuid()) +
                                ",group_id=" + std::to_string(getgid());
    if (::mount("tessaro-lockless", _folder.c_str(), "fuse.tessaro-lockless", MS_NOSUID | MS_NODEV,
                options.c_str()) != 0) {
        const int error = errno;
        _reason = (error == EPERM || error == EACCES ? std::string(kFuseRefusedHere) + ": " : std::string()) +
                  "mount(\"fuse\") over " + _folder + " failed: " + std::strerror(error);
        ::close(fuse);
        return;
    }
    _mounted = true;

    const std::string log = _folder + "-server.log";
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ChildSpec spec;
    spec.argv = {TESSARO_LOCKLESS_FS_PATH, _backing, _folder, "/dev/fd/" + std::to_string(fuse)};
    spec.keepFd = fuse;
    spec.outputFd = logFd;
    const bool started = _server.start(spec);
    // The server holds the connection now: were it to die, its end would abort the connection,
    // and every look at the folder would fail at once instead of waiting for an answer.
    ::close(fuse);
    if (logFd >= 0)
        ::close(logFd);
    struct stat info {};
    if (!started) {
        _reason = "the FUSE server did not start: " + _server.why();
    } else if (::stat(_folder.c_str(), &info) != 0) {
        const int error = errno;
        _reason = "the FUSE file system over " + _folder + " does not answer (" + std::strerror(error) +
                  "); its server said: " + fileText(log);
    } else {
        return;
    }
    unmount();
}

LocklessDisk::~LocklessDisk() { unmount(); }

void LocklessDisk::unmount()
{
    // Lazily: a file still open elsewhere must not keep the test's folder mounted. The end of
    // the mount ends the server's loop.
    if (_mounted)
        ::umount2(_folder.c_str(), MNT_DETACH);
    _mounted = false;
    if (_server.pid() > 0 && !_server.waitExit(std::chrono::seconds(10)))
        _server.stop();
}
