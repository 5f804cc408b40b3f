// Test helpers for file systems that run out of room: a tmpfs of a chosen size mounted for one
// test (root only; tests skip with the reason where mounting is not allowed), which can then be
// made read-only, and a snapshot of every file below a folder to show that no byte went missing.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mount.h>

// A tmpfs mounted on a folder of its own (made when missing), unmounted when it goes. Declare it
// after the TempDir that holds the folder, so that it is unmounted first.
class SmallDisk {
public:
    explicit SmallDisk(std::string folder) : _folder(std::move(folder)) { std::filesystem::create_directories(_folder); }
    // Mounted at once with `kib` KiB of room; mounted() and reason() say whether it worked.
    SmallDisk(std::string folder, size_t kib) : SmallDisk(std::move(folder)) { mount(kib, _reason); }
    ~SmallDisk()
    {
        // Lazily: a file still open elsewhere must not keep the test's folder mounted.
        if (_mounted)
            umount2(_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Mounts it with `kib` KiB of room, or gives a mounted one that room (its files stay).
    // False, with the reason, where mounting is not allowed (it needs root or CAP_SYS_ADMIN).
    bool mount(size_t kib, std::string& why)
    {
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
        const unsigned long flags = MS_NOSUID | MS_NODEV | (_mounted ? MS_REMOUNT : 0);
        if (::mount("tmpfs", _folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
            why = "cannot mount a small file system over " + _folder + ": " + std::strerror(errno);
            return false;
        }
        _mounted = true;
        return true;
    }
    // Makes the mounted file system read-only (its files stay readable), as a disk the system
    // mounted read-only. False, with the reason, when it is not mounted or cannot be remounted.
    bool makeReadOnly(std::string& why)
    {
        if (!_mounted) {
            why = _folder + " is not mounted";
            return false;
        }
        if (::mount("tmpfs", _folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
            why = "cannot make " + _folder + " read-only: " + std::strerror(errno);
            return false;
        }
        return true;
    }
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
