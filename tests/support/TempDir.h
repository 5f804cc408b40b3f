// A temporary folder for one test, removed (without following links) when it goes.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path, without a trailing "/".
    const std::string& path() const { return _path; }
    // path() + "/" + relative.
    std::string file(const std::string& relative) const { return _path + "/" + relative; }

    // Writes bytes to a file below the folder, creating intermediate folders.
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;

private:
    std::string _path;
};

// Whether something has the name `path` (lstat: a link counts, whatever it points to).
bool pathExists(const std::string& path);
