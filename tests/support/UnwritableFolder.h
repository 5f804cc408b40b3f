// Test helper: a folder that refuses to be written for as long as the object lives, whoever runs
// the tests. An ordinary user's test program takes away its write permission (chmod 0555); root,
// whom permissions do not stop, marks it unchangeable instead (the "i" flag chattr sets), which
// stops root too. Either way the folder is as a user meets one that cannot be written: a
// rename into or out of it fails, and access(W_OK) says so. Where neither can be done (root
// without the right to set the flag, a file system without flags), made() is false and reason()
// says why, for a skip.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class UnwritableFolder {
public:
    explicit UnwritableFolder(std::string folder) : _folder(std::move(folder)) { make(); }
    ~UnwritableFolder() { undo(); }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool made() const { return _how != How::None; }
    const std::string& reason() const { return _reason; }
    // Writable again, as it was.
    void undo()
    {
        if (_how == How::Mode)
            ::chmod(_folder.c_str(), _mode);
        else if (_how == How::Flag)
            setFlags(_flags);
        _how = How::None;
    }

private:
    enum class How { None, Mode, Flag };

    void make()
    {
        struct stat info{};
        if (::stat(_folder.c_str(), &info) != 0) {
            _reason = _folder + ": " + std::strerror(errno);
            return;
        }
        _mode = info.st_mode & 07777;
        if (::chmod(_folder.c_str(), 0555) == 0 && ::access(_folder.c_str(), W_OK) != 0) {
            _how = How::Mode;
            return;
        }
        ::chmod(_folder.c_str(), _mode);
        const int fd = ::open(_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &_flags) != 0) {
            _reason = "the folder's flags cannot be read here: " + std::string(std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            return;
        }
        ::close(fd);
        if (!setFlags(_flags | FS_IMMUTABLE_FL)) {
            _reason = "this test program may neither take a folder's write permission away nor mark it "
                      "unchangeable: " +
                      std::string(std::strerror(errno));
            return;
        }
        _how = How::Flag;
    }
    bool setFlags(int flags)
    {
        const int fd = ::open(_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        const int code = errno;
        ::close(fd);
        errno = code;
        return set;
    }

    std::string _folder;
    std::string _reason;
    How _how = How::None;
    mode_t _mode = 0755;
    int _flags = 0;
};
