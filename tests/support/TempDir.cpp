// Temporary folder fixture.
#include "support/TempDir.h"

#include "util/FileSystem.h"

#include <cstdlib>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaro-test-XXXXXX";
    // mkdtemp swaps the six X's in place for a unique suffix and makes the folder, so `pattern`
    // becomes the path. On failure the constructor throws, so a TempDir never exists without its
    // folder.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

TempDir::~TempDir() { removeTreeAtPath(_path); }

void TempDir::write(const std::string& relative, const std::string& bytes) const
{
    const std::string full = file(relative);
    // file() always puts a '/' after _path, so rfind finds one and the folder part is never empty.
    makeDirectoriesAtPath(full.substr(0, full.rfind('/')), 1);
    std::ofstream out(full, std::ios::binary);
    out << bytes;
}

std::string TempDir::read(const std::string& relative) const
{
    // A file that cannot be opened reads as "", the same as an empty file.
    std::ifstream in(file(relative), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool pathExists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}
