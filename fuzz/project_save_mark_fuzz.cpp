// Fuzzes the reader of the project save's mark: any bytes as the mark's file in a folder. What
// it takes for a mark names a project whose mark text is exactly those bytes, and the file's
// reader agrees with the text's.
#include "ScratchFolder.h"
#include "fourtrack/ProjectSaveMark.h"
#include "util/NameCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = scratchFolder("tessaro-save-mark-fuzz");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ProjectSaveMark parsed = parseProjectSaveMark(bytes);
    if (parsed.kind == ProjectSaveMark::Kind::Named &&
        (!isProjectName(parsed.name) || projectSaveMarkText(parsed.name, parsed.movingIn) != bytes))
        std::abort();
    if (parsed.kind != ProjectSaveMark::Kind::Named && (!parsed.name.empty() || parsed.movingIn))
        std::abort();
    FILE* f = std::fopen((folder + "/" + kProjectSaveMarkName).c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const ProjectSaveMark read = readProjectSaveMark(folder);
    const bool fits = size <= kProjectSaveMarkMaxBytes;
    if (read.kind != (fits ? parsed.kind : ProjectSaveMark::Kind::None) || read.name != (fits ? parsed.name : "") ||
        read.movingIn != (fits && parsed.movingIn))
        std::abort();
    return 0;
}
