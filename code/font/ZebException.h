// The exception type of the font code: one message string.
#pragma once

#include <stdexcept>
#include <string>

class ZebException : public std::runtime_error {
public:
    explicit ZebException(const std::string& message) : std::runtime_error(message) {}
    const std::string message() const { return what(); }
};

// text followed by n in decimal; also written to standard output with a newline.
std::string messageWithNumber(const std::string& text, int n);
