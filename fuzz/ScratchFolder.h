// Fuzz support: a private folder for the files a target writes, made once under $TMPDIR (else
// /tmp) and removed with everything in it when the process exits. libFuzzer ends a run with
// exit() and never returns to main, so the removal is an atexit handler; a run that dies on a
// crash, a time-out or the memory limit keeps its folder beside the failing input.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzscratch {

inline std::string& folderPath()
{
    static std::string path;
    return path;
}

inline void removeFolder()
{
    std::error_code ec;
    if (!folderPath().empty())
        std::filesystem::remove_all(folderPath(), ec);
}

} // namespace fuzzscratch

// The target's folder, "<tmp>/<prefix>-XXXXXX" without a trailing '/': made on the first call,
// the same folder after. Aborts when no folder can be made (nothing would be fuzzed).
inline const std::string& scratchFolder(const char* prefix)
{
    std::string& path = fuzzscratch::folderPath();
    if (!path.empty())
        return path;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        std::abort();
    path = name.data();
    std::atexit(fuzzscratch::removeFolder);
    return path;
}
