// CC mapping files: one complete set of CC bindings under a name, "mappings/<name>.mapping" in
// the documents folder, Lua text holding the one global table `CCs` in the configuration's form.
// Main thread only.
#pragma once

#include <string>

class FileSystem;

// The file of a mapping name; empty when the name is not a valid document name.
std::string mappingFilePath(const FileSystem& files, const std::string& name);
// The mapping file's text for the current bindings.
std::string mappingText();
// Writes the current bindings under name. False (with a message, and the reason in *error when
// given) when the name is refused or the write fails; an old file of that name is then left as
// it was.
bool saveMapping(const std::string& name, const FileSystem* files = nullptr, std::string* error = nullptr);
// Replaces the bindings with the file's, applied in file order. A file that is missing or fails
// to load changes nothing (a failure is reported naming the file). True when applied.
bool loadMapping(const std::string& name, const FileSystem* files = nullptr);
