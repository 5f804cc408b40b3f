// Test helper: waits for a state of another process or thread, woken by what can change it
// (a file written, a folder's entries, a process ending, a poke from another thread), never by
// a timer. The limit is only a guard against a hang.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class ChangeWait {
public:
    ChangeWait();
    ~ChangeWait();
    ChangeWait(const ChangeWait&) = delete;
    ChangeWait& operator=(const ChangeWait&) = delete;

    // Wakes on any change to the folder's entries or to the files in it (written, closed,
    // created, removed, renamed); given a file, on its being written.
    void watchFolder(const std::string& path);
    // Wakes when the process ends (or stops).
    void watchProcess(pid_t pid);
    // Wakes the wait; any thread may call it (a JACK process callback among them).
    void poke();

    // True once `holds` does, asked at the start and after each wake; false when `limit` passes
    // first (asked once more then).
    bool until(std::chrono::milliseconds limit, const std::function<bool()>& holds);

private:
    int _inotify = -1;
    int _poke = -1;
    std::vector<int> _processes;
};
