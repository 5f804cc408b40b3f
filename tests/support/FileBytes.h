// Test helper: every byte of a file, read whole.
#pragma once

#include <cstdio>
#include <string>

// The file's bytes; empty when it cannot be opened.
inline std::string fileBytes(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}
