// The shared name check (see the header).
#include "util/NameCheck.h"

// Only ASCII spaces are cut, not tabs: "  a b " gives "a b", and a name of only spaces gives "".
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
    return userNameProblem(name).empty();
}

bool isProjectName(const std::string& name)
{
    // name[0] is in range: a usable name trims to something non-empty, and equal to its trimmed
    // form means name is that non-empty string.
    return isUsableUserName(name) && trimSpaces(name) == name && name[0] != '.';
}

std::string userNameProblem(const std::string& name)
{
    // Every check runs on the trimmed name, so " .. " is refused as dots and the 100-byte limit
    // counts no outer spaces.
    const std::string trimmed = trimSpaces(name);
    if (trimmed.empty())
        return "A name cannot be empty.";
    if (trimmed.size() > kMaxUserNameBytes)
        return "A name cannot be longer than " + std::to_string(kMaxUserNameBytes) + " bytes.";
    if (trimmed == "." || trimmed == "..")
        return "A name cannot be only dots.";
    if (trimmed == "__tmp__")
        return "The name __tmp__ is kept for Undo.";
    return nameCharacterProblem(trimmed);
}

std::string nameCharacterProblem(const std::string& name)
{
    // The bytes are read as unsigned char, so UTF-8 bytes of 0x80 and above pass; NUL and tab fall
    // below 0x20.
    for (const unsigned char c : name) {
        if (c == '/')
            return "A name cannot hold a slash (/).";
        if (c == '\\')
            return "A name cannot hold a backslash (\\).";
        if (c < 0x20 || c == 0x7F)
            return "A name cannot hold control characters such as tabs or line breaks.";
    }
    return std::string();
}
