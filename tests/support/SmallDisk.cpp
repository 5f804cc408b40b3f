// Small disks for tests: their mounts, and the user and mount namespace in which an ordinary
// user may make them (see SmallDisk.h).
#include "support/SmallDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Why this process cannot mount small disks; empty when it can, or before anyone asked.
std::string& refusal()
{
    static std::string text;
    return text;
}

std::string errorText(int error) { return std::strerror(error); }

// The first line of a small file such as a setting in /proc/sys; "" when it cannot be read.
std::string firstLine(const char* path)
{
    std::string text;
    if (FILE* f = std::fopen(path, "r")) {
        char buffer[64];
        if (std::fgets(buffer, sizeof buffer, f))
            text = buffer;
        std::fclose(f);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool writeFile(const char* path, const std::string& text, std::string& why)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool whole = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (!whole)
        why = "writing \"" + text + "\" to " + path + " failed: " + errorText(error);
    return whole;
}

struct Capabilities {
    __user_cap_data_struct words[_LINUX_CAPABILITY_U32S_3] = {};
};

bool readCapabilities(Capabilities& caps)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, caps.words) == 0;
}

bool writeCapabilities(Capabilities& caps)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, caps.words) == 0;
}

bool mayMount()
{
    Capabilities caps;
    return readCapabilities(caps) &&
           (caps.words[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective & CAP_TO_MASK(CAP_SYS_ADMIN)) != 0;
}

// Threads of this process (entries of /proc/self/task); -1 when they cannot be counted.
int threadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

// What would let unshare(CLONE_NEWUSER) through after it failed with `error`.
std::string whatAllowsUserNamespaces(int error)
{
    const std::string limit = firstLine("/proc/sys/user/max_user_namespaces");
    if (limit == "0")
        return "user namespaces are off here: /proc/sys/user/max_user_namespaces is 0; a positive value, or "
               "running the tests as root, allows them";
    if (error == ENOSPC || error == EUSERS)
        return "the limit in /proc/sys/user/max_user_namespaces (" + limit +
               ") is reached; a higher one, or running the tests as root, allows them";
    if (firstLine("/proc/sys/kernel/unprivileged_userns_clone") == "0")
        return "unprivileged user namespaces are off here: kernel.unprivileged_userns_clone is 0; 1, or running "
               "the tests as root, allows them";
    return "a seccomp filter or a security module refuses it, as in many containers; allowing user namespaces "
           "there, or running the tests as root, allows them";
}

// Takes the namespace in this process. False with the step that failed.
bool enterNamespace(std::string& why)
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    Capabilities before;
    if (!readCapabilities(before)) {
        why = "capget failed: " + errorText(errno);
        return false;
    }
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        const int error = errno;
        why = "unshare(CLONE_NEWUSER | CLONE_NEWNS) failed: " + errorText(error) + " (" +
              whatAllowsUserNamespaces(error) + ")";
        return false;
    }
    // The process keeps its own ids: the files it makes stay its own, and the programs it starts
    // lose every capability when they exec, as their user id is not 0 here.
    const bool mapped = writeFile("/proc/self/setgroups", "deny", why) &&
                        writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1", why) &&
                        writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1", why);
    // The namespace gives its first process every capability over what it owns, its own files
    // too: CAP_DAC_OVERRIDE would open the folders that tests make read-only with chmod. Only
    // those the process had before stay, and CAP_SYS_ADMIN for the mounts. Done even when a map
    // failed above.
    Capabilities keep = before;
    keep.words[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective |= CAP_TO_MASK(CAP_SYS_ADMIN);
    keep.words[CAP_TO_INDEX(CAP_SYS_ADMIN)].permitted |= CAP_TO_MASK(CAP_SYS_ADMIN);
    if (!writeCapabilities(keep)) {
        why = "capset failed: " + errorText(errno);
        return false;
    }
    if (!mapped)
        return false;
    // Nothing mounted here reaches the rest of the machine, nor the other way round.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = "making the mounts private failed: " + errorText(errno);
        return false;
    }
    return true;
}

// Takes the namespace and mounts a tmpfs in it in a child, so that this process takes it only
// where that works: a process cannot leave a user namespace, and one whose ids were not mapped
// would run as nobody. False with the step that failed.
bool worksInAChild(std::string& why)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        why = "pipe2 failed: " + errorText(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        why = "fork failed: " + errorText(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (pid == 0) {
        close(pipeFds[0]);
        std::string failure;
        if (enterNamespace(failure) && ::mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            failure = "mount(\"tmpfs\") in it failed: " + errorText(errno) +
                      " (a seccomp filter or a security module forbids mounts in user namespaces; allowing them, "
                      "e.g. kernel.apparmor_restrict_unprivileged_userns=0 where AppArmor forbids them, or running "
                      "the tests as root, allows it)";
        if (write(pipeFds[1], failure.data(), failure.size()) < 0)
            failure = "?";
        _exit(failure.empty() ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string failure;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            failure.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    why = failure.empty() ? "the child that tried it ended with wait status " + std::to_string(status) : failure;
    return false;
}

// Before main, while the test program runs one thread, and before the other static constructors
// (by the priority), any of which could start one.
__attribute__((constructor(101))) void allowSmallDisksAtStart()
{
    std::string why;
    allowSmallDisks(why);
}

}  // namespace

bool allowSmallDisks(std::string& why)
{
    if (mayMount()) {
        refusal().clear();
        return true;
    }
    std::string failure;
    const int threads = threadCount();
    if (threads != 1) {
        failure = threads < 0 ? "cannot count this process's threads in /proc/self/task: " + errorText(errno)
                              : "the process already ran " + std::to_string(threads) +
                                    " threads when it asked for a user namespace of its own to mount in, and "
                                    "unshare(CLONE_NEWUSER) refuses a process with threads";
    } else if (!worksInAChild(failure)) {
        failure = std::string(kMountRefusedHere) + " to mount in: " + failure;
    } else if (!enterNamespace(failure)) {
        failure = "taking a user namespace to mount in failed although a trial in a child worked: " + failure;
    } else {
        refusal().clear();
        return true;
    }
    refusal() = failure;
    why = failure;
    return false;
}

SmallDisk::~SmallDisk()
{
    // Lazily: a file still open elsewhere must not keep the test's folder mounted.
    if (_mounted)
        umount2(_folder.c_str(), MNT_DETACH);
}

bool SmallDisk::mount(size_t kib, std::string& why)
{
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    const unsigned long flags = MS_NOSUID | MS_NODEV | (_mounted ? MS_REMOUNT : 0);
    if (::mount("tmpfs", _folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        const int error = errno;
        why = "cannot mount a small file system over " + _folder + ": " + errorText(error);
        if (error == EPERM && !refusal().empty())
            why += "; " + refusal();
        return false;
    }
    _mounted = true;
    return true;
}

bool SmallDisk::makeReadOnly(std::string& why)
{
    if (!_mounted) {
        why = _folder + " is not mounted";
        return false;
    }
    if (::mount("tmpfs", _folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
        why = "cannot make " + _folder + " read-only: " + errorText(errno);
        return false;
    }
    return true;
}
