// Exports under checked, never-overwriting names.
#include "platform/AudioExport.h"

#include "platform/FileCopy.h"
#include "util/NameCheck.h"

std::string exportFolder(const std::string& documentsDir) { return documentsDir + "export"; }

std::string checkedExportName(const std::string& name) {
  // Only a name that passes the check is trimmed; any unusable name, empty included, becomes
  // "Untitled".
  return isUsableUserName(name) ? trimSpaces(name) : "Untitled";
}

bool exportAudioCopy(const std::string& documentsDir, const std::string& source,
                     const std::string& name, std::string& placed, std::string& error) {
  const std::string base = checkedExportName(name);
  return copyToFreeName(
      source, exportFolder(documentsDir),
      [&](int attempt) {
        // Attempt 1 gives "base.wav" and attempt 2 gives "base (2).wav"; copyToFreeName picks the
        // attempt numbers it tries.
        return base + (attempt > 1 ? " (" + std::to_string(attempt) + ")" : "") + ".wav";
      },
      placed, error);
}
