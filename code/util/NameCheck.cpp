// The shared name check (see the header).
#include "util/NameCheck.h"

std::string trimSpaces(const std::string& name)
{
    size_t a = 0, b = name.size();
    while (a < b && name[a] == ' ')
        ++a;
    while (b > a && name[b - 1] == ' ')
        --b;
    return name.substr(a, b - a);
}

bool isUsableUserName(const std::string& name)
{
    const std::string trimmed = trimSpaces(name);
    if (trimmed.empty() || trimmed.size() > kMaxUserNameBytes || trimmed == "." || trimmed == ".." ||
        trimmed == "__tmp__")
        return false;
    for (const unsigned char c : trimmed)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}
