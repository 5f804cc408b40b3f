// The one check of a name the user gives a project or an exported sound: it becomes a single
// folder or file name, so it must be one that cannot reach elsewhere or hit a reserved name.
#pragma once

#include <string>

inline constexpr size_t kMaxUserNameBytes = 100;

// The name without leading and trailing spaces.
std::string trimSpaces(const std::string& name);
// True when trimSpaces(name) is not empty, at most 100 bytes, holds no "/", "\", NUL or other
// control character, and is not ".", ".." or the undo snapshot's reserved "__tmp__".
bool isUsableUserName(const std::string& name);
// True when a project folder can be saved and opened under name: a usable user name with no
// spaces around it that does not start with a dot (a hidden folder, and the form of a save's
// own temporary folders). The project browser lists only folders of such names.
bool isProjectName(const std::string& name);
// Why a name holding a "/", a "\" or a control character cannot be one folder or file name, in
// a sentence for the user; empty when it holds none.
std::string nameCharacterProblem(const std::string& name);
// Why isUsableUserName refuses the name, in a sentence for the user; empty when it does not.
std::string userNameProblem(const std::string& name);
