// The small disks of the tests (tests/support/SmallDisk.h) for an ordinary user: a real tmpfs
// that runs out of room and turns read-only, with no capability left that would open a folder
// made read-only with chmod, and a reason that names the refused call where the machine allows
// no user namespace. Each case runs in a forked child as an ordinary user: nobody when the test
// runs as root (as CI does), which then asks for the namespace as the test program does at start.
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

uid_t ordinaryUid() { return geteuid() == 0 ? kNobody : geteuid(); }
gid_t ordinaryGid() { return geteuid() == 0 ? kNobody : getegid(); }

struct ChildRun {
    int status = -1; // wait status
    std::string text;
};

// Runs `body` in a forked child as an ordinary user and gives back the text it returned. The
// child is left with one thread (fork keeps the caller's only) and owns `folder`. Before the
// body a child of root becomes nobody, keeps its /proc files its own (a change of user makes
// them root's) and, when `allow` is set, asks for the namespace.
ChildRun asOrdinaryUser(const std::string& folder, bool allow, const std::function<std::string()>& body)
{
    if (geteuid() == 0 && chown(folder.c_str(), kNobody, kNobody) != 0)
        return {-1, "chown failed: " + std::string(std::strerror(errno))};
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {-1, "pipe2 failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string text;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            text = "cannot become nobody: " + std::string(std::strerror(errno));
        else if (prctl(PR_SET_DUMPABLE, 1) != 0)
            text = "PR_SET_DUMPABLE failed";
        else if (std::string why; allow && !allowSmallDisks(why))
            text = "refused: " + why;
        else
            text = body();
        const bool sent = write(pipeFds[1], text.data(), text.size()) == ssize_t(text.size());
        _exit(sent ? 0 : 1);
    }
    close(pipeFds[1]);
    ChildRun run;
    if (pid < 0) {
        close(pipeFds[0]);
        run.text = "fork failed";
        return run;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            run.text.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

std::string errorOf(bool failed) { return failed ? std::strerror(errno) : "no error"; }

// Writes `bytes` bytes to a new file; the error that stopped it.
std::string fill(const std::string& path, size_t bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    const std::string block(4096, 'x');
    std::string result = "no error";
    for (size_t written = 0; written < bytes; written += block.size()) {
        if (write(fd, block.data(), block.size()) < 0) {
            result = std::strerror(errno);
            break;
        }
    }
    close(fd);
    return result;
}

// What a program the child starts runs as: its user id and effective capabilities.
std::string startedProgram()
{
    std::string text;
    if (FILE* pipe = popen("id -u; grep '^CapEff:' /proc/self/status", "r")) {
        char buffer[256];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// Drops every capability: a child of an ordinary user's test program still holds
// CAP_SYS_ADMIN in the program's namespace, and must ask for a namespace again.
bool dropCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return syscall(SYS_capset, &header, none) == 0;
}

// A seccomp filter that refuses unshare with EPERM, as a container's does.
bool refuseUnshare()
{
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unshare, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace

// The disk is a real file system: a write past its room fails with ENOSPC, one to it once
// read-only with EROFS, its files stay. The user keeps its ids, and neither it nor a program it
// starts can write into a folder of its own made read-only with chmod.
TEST(SmallDisk, AnOrdinaryUserGetsADiskThatFillsUpAndTurnsReadOnly)
{
    TempDir dir;
    const std::string folder = dir.path();
    const ChildRun run = asOrdinaryUser(folder, true, [&] {
        std::string text;
        text += "ids: " + std::string(getuid() == ordinaryUid() && getgid() == ordinaryGid() ? "kept" : "changed") + "\n";
        SmallDisk disk(folder + "/disk", 64);
        if (!disk.mounted())
            return text + "not mounted: " + disk.reason() + "\n";
        text += "a write that fits: " + fill(folder + "/disk/small", 4096) + "\n";
        text += "write past the room: " + fill(folder + "/disk/big", 256 * 1024) + "\n";
        std::string why;
        text += "read-only: " + (disk.makeReadOnly(why) ? std::string("yes") : why) + "\n";
        text += "a write to it: " + errorOf(open((folder + "/disk/new").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644) < 0) + "\n";
        text += "its files stay: " + std::to_string(fileSnapshot(folder + "/disk")["small"].size()) + "\n";
        mkdir((folder + "/locked").c_str(), 0555);
        text += "a folder made read-only: " +
                errorOf(open((folder + "/locked/new").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644) < 0) + "\n";
        text += "a program it starts:\n" + startedProgram();
        return text;
    });
    if (run.text.rfind("refused: ", 0) == 0 && run.text.find(kMountRefusedHere) != std::string::npos)
        GTEST_SKIP() << run.text;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.text, "ids: kept\n"
                        "a write that fits: no error\n"
                        "write past the room: No space left on device\n"
                        "read-only: yes\n"
                        "a write to it: Read-only file system\n"
                        "its files stay: 4096\n"
                        "a folder made read-only: Permission denied\n"
                        "a program it starts:\n" +
                            std::to_string(ordinaryUid()) + "\nCapEff:\t0000000000000000\n");
}

// Where no namespace is to be had, the reason names the call that failed and what would allow
// it, and only the machine's own refusal reads as one; the process keeps its ids either way.
TEST(SmallDisk, ARefusedNamespaceSaysWhichCallFailedAndWhy)
{
    struct Case {
        const char* name;
        std::function<bool()> before; // run in the child, as an ordinary user without capabilities
        std::string reason;          // how the disk's reason goes on after the mount's own error
        bool machine;                // whether it reads as the machine's refusal
    };
    pthread_t sleeper{};
    const Case cases[] = {
        {"a seccomp filter refuses unshare", refuseUnshare,
         std::string(kMountRefusedHere) +
             " to mount in: unshare(CLONE_NEWUSER | CLONE_NEWNS) failed: Operation not permitted (",
         true},
        {"the process runs a second thread",
         [&] {
             return pthread_create(&sleeper, nullptr, [](void*) -> void* { pause(); return nullptr; }, nullptr) == 0;
         },
         "the process already ran 2 threads when it asked for a user namespace of its own to mount in, and "
         "unshare(CLONE_NEWUSER) refuses a process with threads",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.path();
        const ChildRun run = asOrdinaryUser(folder, false, [&] {
            if (!dropCapabilities() || !c.before())
                return std::string("cannot prepare: ") + std::strerror(errno);
            std::string why;
            const bool allowed = allowSmallDisks(why);
            SmallDisk disk(folder + "/disk", 64);
            return std::string(allowed ? "allowed" : "refused") + "\n" +
                   (getuid() == ordinaryUid() && getgid() == ordinaryGid() ? "ids kept" : "ids changed") + "\n" +
                   disk.reason();
        });
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        const std::string expected = "refused\nids kept\ncannot mount a small file system over " + folder +
                                     "/disk: Operation not permitted; " + c.reason;
        EXPECT_EQ(run.text.substr(0, expected.size()), expected) << run.text;
        EXPECT_EQ(run.text.find(kMountRefusedHere) != std::string::npos, c.machine) << run.text;
        if (c.machine) {
            EXPECT_NE(run.text.find("or running the tests as root, allows them)"), std::string::npos) << run.text;
        }
    }
}
