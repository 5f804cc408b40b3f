// Fuzzes a restored host state: any bytes as the state a host hands back, applied to the
// pages of a headless app as a restore applies them. A refused state must change nothing; an
// applied one must leave the pages in a state that, saved and restored again, is unchanged;
// and no scratch file may stay behind in the caches folder.
#include "App.h"
#include "AppInterface.h"
#include "QuietOutput.h"
#include "ScratchFolder.h"
#include "dsp/EngineRates.h"
#include "patches/HostState.h"
#include "shell/HeadlessRunner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace {

HeadlessRunner* runner = nullptr;

bool launchApp()
{
    const std::string& base = scratchFolder("tessaro-host-state-fuzz");
    // An empty presets folder: no factory preset is copied in or loaded at launch.
    ::mkdir((base + "/documents").c_str(), 0700);
    ::mkdir((base + "/documents/presets").c_str(), 0700);
    resourceDir = TESSARO_BUNDLE_DIR;
    documentsDir = base + "/documents/";
    cachesDir = base + "/caches/";
    resetAudioRatesToDefaults();
    ProgramOptions options;
    options.headless = true;
    // The app lives until the process ends, as in the program.
    runner = new HeadlessRunner(options);
    std::string error;
    if (!runner->launch(error)) {
        std::fprintf(stderr, "host_state_fuzz: no headless app here (%s); nothing is fuzzed\n", error.c_str());
        return false;
    }
    runner->runFrames(2);
    return mainApp != nullptr;
}

int scratchFilesIn(const std::string& folder)
{
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            count += name.size() > 15 && name.compare(name.size() - 15, 15, "_abstate.preset") == 0;
        }
        ::closedir(dir);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A refused state prints why, once per input.
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool launched = launchApp();
    if (!launched)
        return 0;
    const FileSystem& files = mainApp->fileSystem();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string before = hostStateBytes();
    const bool applied = restoreHostStateBytes(files, bytes);
    const std::string after = hostStateBytes();
    if (!applied && after != before)
        std::abort();
    if (applied && (!restoreHostStateBytes(files, after) || hostStateBytes() != after))
        std::abort();
    if (scratchFilesIn(cachesDir) != 0)
        std::abort();
    return 0;
}
