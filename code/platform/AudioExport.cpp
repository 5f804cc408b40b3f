// Exports under checked, never-overwriting names.
#include "platform/AudioExport.h"

#include "platform/FileCopy.h"

namespace {
constexpr size_t kMaxExportNameBytes = 100;
}  // namespace

std::string exportFolder(const std::string& documentsDir) { return documentsDir + "export"; }

std::string checkedExportName(const std::string& name) {
  size_t a = 0, b = name.size();
  while (a < b && name[a] == ' ') ++a;
  while (b > a && name[b - 1] == ' ') --b;
  const std::string trimmed = name.substr(a, b - a);
  if (trimmed.empty() || trimmed.size() > kMaxExportNameBytes || trimmed == "." ||
      trimmed == ".." || trimmed == "__tmp__")
    return "Untitled";
  for (unsigned char c : trimmed)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return "Untitled";
  return trimmed;
}

bool exportAudioCopy(const std::string& documentsDir, const std::string& source,
                     const std::string& name, std::string& placed, std::string& error) {
  const std::string base = checkedExportName(name);
  return copyToFreeName(
      source, exportFolder(documentsDir),
      [&](int attempt) {
        return base + (attempt > 1 ? " (" + std::to_string(attempt) + ")" : "") + ".wav";
      },
      placed, error);
}
