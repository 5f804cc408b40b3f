// The mark a project save leaves inside the folders it makes, and its reader. Main thread.
//
// A folder in "projects" is taken for one a save of this app made only when it holds a plain
// file of the mark's name whose bytes are exactly what the save wrote there, naming the project
// the save was for. Anything else of that name (a user's note, a copy of another project's mark,
// a link, a file too long to be one) is the user's: the start-up clean-up and the save leave it,
// its folder and the folders beside it as they are.
#pragma once

#include <cstddef>
#include <string>

// The mark's file name. A project's own files never have this name, the project's reader never
// opens it, and a load leaves it out.
inline constexpr const char* kProjectSaveMarkName = ".tessaro-save";
// The most a mark's reader reads: the longest mark is far shorter.
inline constexpr size_t kProjectSaveMarkMaxBytes = 4096;

// The bytes of the mark for a save of the project `name`: a fixed first line, then the name;
// with `movingIn`, a last line saying that the save's files are whole and being moved into the
// project folder (a save cut short then is finished, not dropped).
std::string projectSaveMarkText(const std::string& name, bool movingIn = false);

struct ProjectSaveMark {
    enum class Kind {
        None,     // not a mark of this app
        Named,    // a mark of this version, for the project `name`
        Unnamed,  // the fixed text of the version before, which named no project
    };
    Kind kind = Kind::None;
    std::string name;
    bool movingIn = false;  // a Named mark whose save had begun to move its files in
};

// What the bytes of a file of the mark's name are. A Named mark's name is a project name
// (util/NameCheck.h), and projectSaveMarkText(name, movingIn) gives back exactly `bytes`.
ProjectSaveMark parseProjectSaveMark(const std::string& bytes);
// The mark in `folder`: None unless the folder (by lstat) is a real folder holding the mark's
// name as a plain file (not a link, FIFO or device; opened without following a link and without
// blocking) of at most kProjectSaveMarkMaxBytes.
ProjectSaveMark readProjectSaveMark(const std::string& folder);
// True when `folder` carries the mark of a save of the project `name`; the unnamed mark of the
// version before counts for any name.
bool hasProjectSaveMark(const std::string& folder, const std::string& name);
// Writes the mark for the project `name` into `folder`, whole and synced (the atomic writer);
// false with `why` when it could not.
bool writeProjectSaveMark(const std::string& folder, const std::string& name, std::string& why,
                          bool movingIn = false);
