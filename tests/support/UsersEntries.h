// What a user keeps in a project folder beside the project: a note, a folder with a file in it,
// and an entry of the name of the save's mark (".tessaro-save") that is not the app's mark, in
// each form the user may give it. And a listing of entries that shows any change to them, taken
// without following a link or opening a FIFO.
#pragma once

#include "fourtrack/ProjectSaveMark.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The forms of a ".tessaro-save" that is the user's.
enum class UsersMark { OtherProjects, OneByteChanged, Link, Fifo, Folder, Huge };
inline constexpr UsersMark kUsersMarks[] = {UsersMark::OtherProjects, UsersMark::OneByteChanged, UsersMark::Link,
                                            UsersMark::Fifo,          UsersMark::Folder,         UsersMark::Huge};

inline const char* usersMarkName(UsersMark form)
{
    switch (form) {
    case UsersMark::OtherProjects: return "another project's mark";
    case UsersMark::OneByteChanged: return "the mark with one byte changed";
    case UsersMark::Link: return "a link out of the folder";
    case UsersMark::Fifo: return "a FIFO";
    case UsersMark::Folder: return "a folder";
    case UsersMark::Huge: return "a 3 GiB file";
    }
    return "";
}

// Puts "notes.txt", "lyrics/v1.txt" and a ".tessaro-save" of the given form into `folder` (the
// project "Song"); a link points at `outside`, a file of its own. False when the system refused.
inline bool placeUsersEntries(const std::string& folder, UsersMark form, const std::string& outside)
{
    namespace fsys = std::filesystem;
    std::error_code error;
    fsys::create_directories(folder + "/lyrics", error);
    const auto write = [](const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && written;
    };
    if (!write(folder + "/notes.txt", "verse twice, then the bridge\n") ||
        !write(folder + "/lyrics/v1.txt", "first verse\n"))
        return false;
    const std::string mark = folder + "/" + kProjectSaveMarkName;
    switch (form) {
    case UsersMark::OtherProjects: return write(mark, projectSaveMarkText("Other"));
    case UsersMark::OneByteChanged: {
        std::string bytes = projectSaveMarkText("Song");
        bytes[0] = 'a';
        return write(mark, bytes);
    }
    case UsersMark::Link:
        return write(outside, "the user's file outside\n") && ::symlink(outside.c_str(), mark.c_str()) == 0;
    case UsersMark::Fifo: return ::mkfifo(mark.c_str(), 0644) == 0;
    case UsersMark::Folder:
        return fsys::create_directory(mark, error) && write(mark + "/inside.txt", "the user's\n");
    case UsersMark::Huge: {
        // Sparse: 3 GiB long, almost nothing on the disk.
        if (!write(mark, "head"))
            return false;
        return ::truncate(mark.c_str(), off_t(3) << 30) == 0;
    }
    }
    return false;
}

// Every entry below `root` (not the root) by relative path: a folder, a FIFO, a link with where
// it points, a file with its bytes, or, above 1 MiB, with its size, inode and change time (a file
// written, renamed or replaced changes one of them). Links are not followed; nothing is opened
// but files of at most 1 MiB. `skip` names entries of the top level left out.
inline std::map<std::string, std::string> entrySnapshot(const std::string& root,
                                                       const std::vector<std::string>& skip = {})
{
    namespace fsys = std::filesystem;
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto it = fsys::recursive_directory_iterator(root, error); !error && it != fsys::recursive_directory_iterator();
         it.increment(error)) {
        // Lexically: a link is named where it is, not where it points.
        const std::string relative = it->path().lexically_relative(root).string();
        if (std::find(skip.begin(), skip.end(), relative) != skip.end())
            continue;
        struct stat info{};
        if (::lstat(it->path().c_str(), &info) != 0) {
            entries[relative] = "<gone>";
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            entries[relative] = "<folder>";
        } else if (S_ISFIFO(info.st_mode)) {
            entries[relative] = "<fifo>";
        } else if (S_ISLNK(info.st_mode)) {
            entries[relative] = "<link> " + fsys::read_symlink(it->path(), error).string();
        } else if (S_ISREG(info.st_mode) && info.st_size > (1 << 20)) {
            entries[relative] = "<file> size " + std::to_string(info.st_size) + " inode " +
                                std::to_string(info.st_ino) + " changed " + std::to_string(info.st_ctim.tv_sec) + "." +
                                std::to_string(info.st_ctim.tv_nsec);
        } else if (S_ISREG(info.st_mode)) {
            std::string bytes;
            if (FILE* f = std::fopen(it->path().c_str(), "rb")) {
                char buffer[65536];
                for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                    bytes.append(buffer, n);
                std::fclose(f);
            }
            entries[relative] = bytes;
        } else {
            entries[relative] = "<other>";
        }
    }
    return entries;
}
