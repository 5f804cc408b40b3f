// The stand-in host's saved state (see the header).
#include "patches/HostState.h"

#include "dsp/Synth.h"
#include "gfx/Layout.h"
#include "patches/PatchGather.h"
#include "patches/PresetBrowser.h"
#include "patches/PresetFiles.h"
#include "patches/PresetFormat.h"
#include "patches/WidgetPatchTarget.h"
#include "ui/Window.h"
#include "util/AtomicWrite.h"
#include "util/FileSystem.h"
#include "util/PlainFile.h"

#include <cstdio>
#include <iterator>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kStateSuffix = "_abstate.preset";
constexpr size_t kMaxStateBytes = 1 << 20;


bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool isHostStateScratchName(const std::string& name)
{
    const size_t suffix = std::char_traits<char>::length(kStateSuffix);
    return name.size() == 6 + suffix && endsWith(name, kStateSuffix) && hasUniqueLetters(name, suffix);
}

std::string savedStateShownName(const std::string& name)
{
    if (name.empty() || endsWith(name, kStateSuffix) || !isSafePathComponent(name) || name[0] == '.')
        return kSavedStateName;
    return name;
}

bool savePresetToPath(const std::string& path)
{
    if (!mainWindow || !mainSynth)
        return false;
    std::string error;
    if (!writePresetFileToPath(path, gatherPatch(*mainWindow, *mainSynth, shownPresetName()), Layout::currentPadScale(), &error)) {
        std::printf("Preset not saved: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool loadPresetFromPath(const std::string& path)
{
    if (!mainWindow || !mainSynth)
        return false;
    WidgetPatchTarget target(*mainWindow, *mainSynth);
    const PresetReadResult result = readPresetFileShared(path, target, Layout::currentPadScale());
    if (result.status != PresetReadStatus::Applied)
        return false;
    showPresetName(savedStateShownName(result.name));
    return true;
}

std::string hostStateBytes()
{
    if (!mainWindow || !mainSynth)
        return std::string();
    return formatPreset(gatherPatch(*mainWindow, *mainSynth, shownPresetName()), Layout::currentPadScale());
}

bool restoreHostStateBytes(const FileSystem& files, const std::string& bytes)
{
    // Held under the atomic writer's lock until it is removed: another instance sharing the
    // caches folder removes it at its start only once this one is gone.
    std::string scratch = files.cachesPath(std::string("XXXXXX") + kStateSuffix);
    const int fd = createLockedTemporary(scratch, int(std::char_traits<char>::length(kStateSuffix)));
    if (fd < 0) {
        std::printf("Host state: no scratch file in %s\n", files.cachesRoot().c_str());
        return false;
    }
    // Private, whatever the umask gives a new file: the preset reader opens the scratch file
    // again by its name, so under a umask that lets the group write (002) another user could
    // change the bytes between this write and that read. It is never a document, and it is
    // removed as soon as it was read.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    bool written = true;
    for (size_t done = 0; done < bytes.size() && written;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        done += written ? size_t(n) : 0;
    }
    const bool applied = written && loadPresetFromPath(scratch);
    ::unlink(scratch.c_str());
    ::close(fd);
    return applied;
}

bool saveHostState(const FileSystem& files)
{
    std::string error;
    if (!writeFileAtomically(files.documentsPath(kHostStateFile), hostStateBytes(), &error)) {
        std::printf("Host state not saved: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool restoreHostState(const FileSystem& files)
{
    const std::string path = files.documentsPath(kHostStateFile);
    std::string bytes, error;
    switch (readPlainFile(path, bytes, kMaxStateBytes, &error)) {
    case PlainFileStatus::Read:
        break;
    case PlainFileStatus::Missing:
        std::printf("Host state: no %s to restore\n", kHostStateFile);
        return false;
    default:
        std::printf("Host state: %s, nothing changed\n", error.c_str());
        return false;
    }
    if (!restoreHostStateBytes(files, bytes)) {
        std::printf("Host state: %s was refused, nothing changed\n", kHostStateFile);
        return false;
    }
    return true;
}
