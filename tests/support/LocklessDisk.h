// Test helper: a real file system whose files cannot be locked, as a network share without a
// lock service: flock (and fcntl locks) on a file fail with ENOLCK, a folder locks, and
// O_TMPFILE is refused. It is a FUSE file system passing everything else through to a backing
// folder, served by the program tessaro_lockless_fs (tests/helpers/LocklessFs.cpp) while it is
// mounted.
//
// The test program mounts it itself (root as it is; an ordinary user's test program in the user
// and mount namespace that SmallDisk.cpp takes before main) and hands the /dev/fuse descriptor to
// the server, a child process: the mount goes with the LocklessDisk, and the server, which dies
// with the test program, unmounts it then too, so it is never left mounted.
// Where the machine does not let the tests mount FUSE (no /dev/fuse; /dev/fuse root's alone, as
// 0600 leaves it to an ordinary user; a container that forbids the mount), reason() starts with
// kFuseRefusedHere: the tests skip with it, and scripts/test-report.sh counts such a skip as a
// limit of the machine. Any other failure (the server does not start or answer) fails under CI.
#pragma once

#include "support/ChildProcess.h"

#include <string>

// The words that open the reason where the machine does not let the tests mount FUSE.
inline constexpr const char* kFuseRefusedHere = "this machine does not let the tests mount a FUSE file system";

class LocklessDisk {
public:
    // Mounts the files of `backing` over `folder` (both made when missing); mounted() and
    // reason() say whether it worked. The first look at it is answered before this returns.
    LocklessDisk(std::string folder, std::string backing);
    // Unmounts it (lazily) and reaps the server. Declare it after the TempDir that holds the
    // folders, and before anything that keeps files open on it, so that it goes after them.
    ~LocklessDisk();
    LocklessDisk(const LocklessDisk&) = delete;
    LocklessDisk& operator=(const LocklessDisk&) = delete;

    bool mounted() const { return _mounted; }
    // Why it is not mounted.
    const std::string& reason() const { return _reason; }
    // Where the file system is seen (through FUSE) and the folder that holds its files (seen
    // directly, as the test looks behind the app's back).
    const std::string& folder() const { return _folder; }
    const std::string& backing() const { return _backing; }

private:
    void unmount();

    std::string _folder;
    std::string _backing;
    std::string _reason;
    bool _mounted = false;
    ChildProcess _server;
};
