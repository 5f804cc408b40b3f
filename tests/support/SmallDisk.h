// Test helpers for file systems that run out of room: a tmpfs of a chosen size mounted for one
// test, which can then be made read-only, and a snapshot of every file below a folder to show
// that no byte went missing.
//
// Mounting needs CAP_SYS_ADMIN. A test program that holds it (root, as under CI) mounts as it
// is. Any other, an ordinary user's, gets it in a user and mount namespace of its own
// (SmallDisk.cpp), which it takes before main, while it still runs one thread (the kernel gives
// none to a process with threads): the process keeps its own user and group ids there, not 0,
// and drops at once every capability the namespace gives but CAP_SYS_ADMIN, so that a folder
// made read-only with chmod still refuses it. Its mounts are private to
// the test program. Programs the tests start (the app, jackd, Xvfb) live in the same namespace
// and keep no capability, as their user id there is not 0. A disk is a real tmpfs either way: a
// write past its room fails with ENOSPC, a write to it once read-only with EROFS.
// Where the machine refuses a user namespace (none allowed, or a seccomp filter or security
// module refuses it), reason() names the call that failed and what would allow it, starting
// with kMountRefusedHere after the mount's own error: the tests skip with it, and
// scripts/test-report.sh counts such a skip as a limit of the machine.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mount.h>

// The words that open the reason where the machine refuses the test program a user namespace.
inline constexpr const char* kMountRefusedHere = "this machine refuses the tests a user namespace of their own";

// Gives the calling process the right to mount small disks unless it has it already (see
// above): true when it has it. Otherwise false with the call that failed and what would allow
// it, which SmallDisk adds to its own reason from then on. Only for a process that runs one
// thread: the test program calls it before main, a test may call it again in a child it forked.
bool allowSmallDisks(std::string& why);

// A tmpfs mounted on a folder of its own (made when missing), unmounted when it goes. Declare it
// after the TempDir that holds the folder, so that it is unmounted first.
class SmallDisk {
public:
    explicit SmallDisk(std::string folder) : _folder(std::move(folder)) { std::filesystem::create_directories(_folder); }
    // Mounted at once with `kib` KiB of room; mounted() and reason() say whether it worked.
    SmallDisk(std::string folder, size_t kib) : SmallDisk(std::move(folder)) { mount(kib, _reason); }
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Mounts it with `kib` KiB of room, or gives a mounted one that room (its files stay).
    // False, with the reason, where mounting is not allowed.
    bool mount(size_t kib, std::string& why);
    // Makes the mounted file system read-only (its files stay readable), as a disk the system
    // mounted read-only. False, with the reason, when it is not mounted or cannot be remounted.
    bool makeReadOnly(std::string& why);
    bool mounted() const { return _mounted; }
    // Why it is not mounted.
    const std::string& reason() const { return _reason; }
    const std::string& folder() const { return _folder; }

private:
    std::string _folder;
    std::string _reason;
    bool _mounted = false;
};

// Every plain file below `root` by relative path, with its bytes; a link shows as "<link>".
inline std::map<std::string, std::string> fileSnapshot(const std::string& root)
{
    namespace fsys = std::filesystem;
    std::map<std::string, std::string> files;
    std::error_code error;
    if (!fsys::is_directory(fsys::symlink_status(root, error)))
        return files;
    for (auto it = fsys::recursive_directory_iterator(root, error); it != fsys::recursive_directory_iterator();
         it.increment(error)) {
        const auto status = it->symlink_status();
        const std::string relative = fsys::relative(it->path(), root).string();
        if (fsys::is_symlink(status)) {
            files[relative] = "<link>";
        } else if (fsys::is_regular_file(status)) {
            std::string bytes;
            if (FILE* f = std::fopen(it->path().c_str(), "rb")) {
                char buffer[65536];
                for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                    bytes.append(buffer, n);
                std::fclose(f);
            }
            files[relative] = bytes;
        }
    }
    return files;
}
