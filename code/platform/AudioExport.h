// The sharing-app export and the upload stand-in: a copy into the documents folder's "export"
// under a checked name plus ".wav", " (2)", " (3)", ... when taken; never overwriting.
#pragma once

#include <string>

// The export folder below the documents folder (which ends in "/").
std::string exportFolder(const std::string& documentsDir);

// `name` trimmed of spaces when it is a usable file name: not empty, at most 100 bytes, no
// "/", "\", NUL or other control character, not ".", "..", or "__tmp__"; else "Untitled".
std::string checkedExportName(const std::string& name);

// Copies `source` into the export folder as checkedExportName(name) + ".wav" (suffixed when
// taken). False with a message.
bool exportAudioCopy(const std::string& documentsDir, const std::string& source,
                     const std::string& name, std::string& placed, std::string& error);
