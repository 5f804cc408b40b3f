// Messages of the font code's exceptions.
#include "font/ZebException.h"

#include <cstdio>

std::string messageWithNumber(const std::string& text, int n)
{
    std::string out = text + std::to_string(n);
    std::printf("%s\n", out.c_str());
    return out;
}
