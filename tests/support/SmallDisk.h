// Test helpers for file systems that run out of room: a tmpfs of a chosen size mounted for one
// test (root only; tests skip with the reason where mounting is not allowed), and a snapshot of
// every file below a folder to show that no byte went missing.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mount.h>

// A tmpfs mounted on a folder of its own, unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(std::string folder) : _folder(std::move(folder)) { std::filesystem::create_directories(_folder); }
    ~SmallDisk()
    {
        if (_mounted)
            umount2(_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Mounts it with `kib` KiB of room, or gives a mounted one that room (its files stay).
    // False, with the reason, where mounting is not allowed.
    bool mount(size_t kib, std::string& why)
    {
        const std::string options = "size=" + std::to_string(kib) + "k";
        if (::mount("tmpfs", _folder.c_str(), "tmpfs", _mounted ? MS_REMOUNT : 0, options.c_str()) != 0) {
            why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return false;
        }
        _mounted = true;
        return true;
    }
    const std::string& folder() const { return _folder; }

private:
    std::string _folder;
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
