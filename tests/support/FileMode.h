// Test helper: the permission bits of a file.
#pragma once

#include <string>
#include <sys/stat.h>

// The mode's permission bits (07777) of what `path` names, links followed; 0170000 (no
// permission bits at all, so never equal to a file's) when nothing can be found there.
inline mode_t fileModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? mode_t(info.st_mode & 07777) : mode_t(S_IFMT);
}
