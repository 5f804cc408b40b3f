// Disks that fill up, for tests of files cut short: a small file system mounted over a folder
// (a tmpfs of a given size; mounting needs root or CAP_SYS_ADMIN, so a test skips without
// it), and a file size limit (binds every user, root too) that stands for a full disk.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

// A tmpfs of `kibibytes` KiB mounted over `folder` (made when missing) until it goes. Declare
// it after the TempDir that holds the folder, so that it is unmounted first.
class SmallDisk {
public:
    SmallDisk(const std::string& folder, int kibibytes) : _folder(folder)
    {
        ::mkdir(folder.c_str(), 0755);
        const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            _mounted = true;
        else
            _reason = "cannot mount a small file system over " + folder + ": " + std::strerror(errno);
    }
    ~SmallDisk()
    {
        // Lazily: a file still open elsewhere must not keep the test's folder mounted.
        if (_mounted)
            ::umount2(_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return _mounted; }
    // Why it is not mounted.
    const std::string& reason() const { return _reason; }

private:
    std::string _folder;
    std::string _reason;
    bool _mounted = false;
};

// Files written by this process stop at `bytes` until the guard goes: a write past the limit
// fails (EFBIG) instead of raising SIGXFSZ.
struct FileSizeLimit {
    rlimit saved{};
    void (*savedSignal)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
