// tessaro_lockless_fs: a pass-through FUSE file system whose files cannot be locked, as a
// network share without a lock service: flock and fcntl locks on a file fail with ENOLCK (a
// folder locks, the kernel keeps its locks itself), and O_TMPFILE is refused, as there is no
// tmpfile operation. Everything else passes through to a backing folder.
//
// Usage: tessaro_lockless_fs BACKING MOUNTPOINT /dev/fd/N
// The test program mounts the file system itself on MOUNTPOINT (tests/support/LocklessDisk.*)
// with the /dev/fuse descriptor N, which this program inherits and serves in one thread until
// the mount goes (then reading N fails) or a SIGTERM or SIGINT comes: it then unmounts
// MOUNTPOINT itself (lazily; nothing when it is gone already), so that the mount never outlives
// the test program, which sends it SIGTERM when it dies.
#define FUSE_USE_VERSION 35
#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

std::string backing;

std::string real(const char* path) { return backing + path; }

// A system call's result as FUSE wants it: 0, or minus the error.
int result(int r) { return r < 0 ? -errno : 0; }

void* onInit(fuse_conn_info*, fuse_config* config)
{
    // What the test looks at in the backing folder is what the app sees at once: nothing cached.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    // An open file that is unlinked goes at once, not under a hidden name that the app's
    // clean-up of its documents folder would find.
    config->hard_remove = 1;
    return nullptr;
}

int onGetattr(const char* path, struct stat* info, fuse_file_info* file)
{
    return result(file ? ::fstat(int(file->fh), info) : ::lstat(real(path).c_str(), info));
}

int onReadlink(const char* path, char* buffer, size_t size)
{
    const ssize_t n = ::readlink(real(path).c_str(), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int onMknod(const char* path, mode_t mode, dev_t device) { return result(::mknod(real(path).c_str(), mode, device)); }
int onMkdir(const char* path, mode_t mode) { return result(::mkdir(real(path).c_str(), mode)); }
int onUnlink(const char* path) { return result(::unlink(real(path).c_str())); }
int onRmdir(const char* path) { return result(::rmdir(real(path).c_str())); }
int onSymlink(const char* target, const char* path) { return result(::symlink(target, real(path).c_str())); }
int onLink(const char* from, const char* to) { return result(::link(real(from).c_str(), real(to).c_str())); }

int onRename(const char* from, const char* to, unsigned int flags)
{
    // RENAME_NOREPLACE and RENAME_EXCHANGE pass through as they are.
    return result(int(::syscall(SYS_renameat2, AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags)));
}

int onChmod(const char* path, mode_t mode, fuse_file_info* file)
{
    return result(file ? ::fchmod(int(file->fh), mode) : ::chmod(real(path).c_str(), mode));
}

int onChown(const char* path, uid_t uid, gid_t gid, fuse_file_info* file)
{
    return result(file ? ::fchown(int(file->fh), uid, gid) : ::lchown(real(path).c_str(), uid, gid));
}

int onTruncate(const char* path, off_t size, fuse_file_info* file)
{
    return result(file ? ::ftruncate(int(file->fh), size) : ::truncate(real(path).c_str(), size));
}

int onUtimens(const char* path, const timespec times[2], fuse_file_info* file)
{
    return result(file ? ::futimens(int(file->fh), times)
                       : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int onOpen(const char* path, fuse_file_info* file)
{
    const int fd = ::open(real(path).c_str(), file->flags);
    if (fd < 0)
        return -errno;
    file->fh = uint64_t(fd);
    return 0;
}

int onCreate(const char* path, mode_t mode, fuse_file_info* file)
{
    const int fd = ::open(real(path).c_str(), file->flags, mode);
    if (fd < 0)
        return -errno;
    file->fh = uint64_t(fd);
    return 0;
}

int onRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t n = ::pread(int(file->fh), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int onWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t n = ::pwrite(int(file->fh), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int onStatfs(const char*, struct statvfs* info) { return result(::statvfs(backing.c_str(), info)); }

int onRelease(const char*, fuse_file_info* file) { return result(::close(int(file->fh))); }

int onFsync(const char*, int dataOnly, fuse_file_info* file)
{
    return result(dataOnly ? ::fdatasync(int(file->fh)) : ::fsync(int(file->fh)));
}

int onOpendir(const char* path, fuse_file_info* file)
{
    DIR* dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    file->fh = uint64_t(reinterpret_cast<uintptr_t>(dir));
    return 0;
}

int onReaddir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file, fuse_readdir_flags)
{
    DIR* dir = reinterpret_cast<DIR*>(uintptr_t(file->fh));
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        info.st_ino = entry->d_ino;
        info.st_mode = mode_t(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &info, 0, fuse_fill_dir_flags(0)) != 0)
            break;
    }
    return -errno;
}

int onReleasedir(const char*, fuse_file_info* file)
{
    ::closedir(reinterpret_cast<DIR*>(uintptr_t(file->fh)));
    return 0;
}

int onFsyncdir(const char* path, int, fuse_file_info*)
{
    const int fd = ::open(real(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int r = result(::fsync(fd));
    ::close(fd);
    return r;
}

int onAccess(const char* path, int mode) { return result(::access(real(path).c_str(), mode)); }

// What this file system is for: no lock on a file, of either kind.
int onLock(const char*, fuse_file_info*, int, struct flock*) { return -ENOLCK; }
int onFlock(const char*, fuse_file_info*, int) { return -ENOLCK; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT /dev/fd/N\n", argv[0]);
        return 2;
    }
    backing = argv[1];
    const std::string mountpoint = argv[2];

    fuse_operations operations{};
    operations.init = onInit;
    operations.getattr = onGetattr;
    operations.readlink = onReadlink;
    operations.mknod = onMknod;
    operations.mkdir = onMkdir;
    operations.unlink = onUnlink;
    operations.rmdir = onRmdir;
    operations.symlink = onSymlink;
    operations.rename = onRename;
    operations.link = onLink;
    operations.chmod = onChmod;
    operations.chown = onChown;
    operations.truncate = onTruncate;
    operations.open = onOpen;
    operations.read = onRead;
    operations.write = onWrite;
    operations.statfs = onStatfs;
    operations.release = onRelease;
    operations.fsync = onFsync;
    operations.opendir = onOpendir;
    operations.readdir = onReaddir;
    operations.releasedir = onReleasedir;
    operations.fsyncdir = onFsyncdir;
    operations.access = onAccess;
    operations.create = onCreate;
    operations.lock = onLock;
    operations.utimens = onUtimens;
    operations.flock = onFlock;

    char* programName = argv[0];
    fuse_args args = FUSE_ARGS_INIT(1, &programName);
    fuse* fs = fuse_new(&args, &operations, sizeof operations, nullptr);
    fuse_opt_free_args(&args);
    if (!fs) {
        std::fprintf(stderr, "tessaro_lockless_fs: fuse_new failed\n");
        return 1;
    }
    int status = 1;
    // "/dev/fd/N": the mount is there already; libfuse only takes the descriptor.
    if (fuse_mount(fs, argv[3]) == 0) {
        if (fuse_set_signal_handlers(fuse_get_session(fs)) == 0) {
            status = fuse_loop(fs) == 0 ? 0 : 1;
            fuse_remove_signal_handlers(fuse_get_session(fs));
        }
        fuse_unmount(fs);
    } else {
        std::fprintf(stderr, "tessaro_lockless_fs: cannot serve %s\n", argv[3]);
    }
    fuse_destroy(fs);
    // Gone already when the test program unmounted it; else it goes now, never left behind.
    ::umount2(mountpoint.c_str(), MNT_DETACH);
    return status;
}
