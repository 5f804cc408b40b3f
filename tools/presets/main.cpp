// tessaro_presetgen OUT: writes the init patch, "Default.preset" and the factory presets into
// OUT, replacing what was there. The init patch is what the page builders start with, taken
// from the app itself started headless on an empty documents folder.
#include "App.h"
#include "AppInterface.h"
#include "dsp/Synth.h"
#include "gfx/GlApi.h"
#include "gfx/Graphics.h"
#include "gfx/Layout.h"
#include "patches/PatchGather.h"
#include "patches/PresetFiles.h"
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "ui/Window.h"
#include "ui/XYPad.h"

#include "FactoryPresets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaro_presetgen OUT\n");
        return 2;
    }
    const fs::path out = argv[1];
    char pattern[] = "/tmp/tessaro-presetgen-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::fprintf(stderr, "tessaro_presetgen: no temporary folder\n");
        return 1;
    }
    // An empty presets folder: nothing is copied in, "Default" is missing, and the pages keep
    // their start values.
    fs::create_directories(fs::path(dir) / "documents" / "presets");
    RecordingGlApi recorder;
    setGlApi(&recorder);
    screenScale = 1.0f;
    resourceDir = TESSARO_BUNDLE_DIR;
    documentsDir = std::string(dir) + "/documents/";
    cachesDir = std::string(dir) + "/caches/";
    appCreate();
    mainApp->adoptMidiClients(MidiInput::createLoopback(LoopbackMidiBus::shared()),
                              MidiOutput::createLoopback(LoopbackMidiBus::shared()));
    appInit(1024.0f, 768.0f);
    const Patch init = gatherPatch(*mainWindow, *mainSynth, "Untitled");
    const Point padScale = Layout::instance()->padScale();

    PadGeometry geometry;
    if (const auto* pad = dynamic_cast<const XYPad*>(mainWindow->findView("pad:xy"))) {
        geometry.width = pad->_frame.w / padScale.x;
        geometry.height = pad->_frame.h / padScale.y;
        geometry.margin = pad->margin();
    }
    const std::vector<FactoryPreset> presets = factoryPresets(init, geometry);
    std::string error;
    if (!checkFactoryPresets(presets, error)) {
        std::fprintf(stderr, "tessaro_presetgen: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    int written = 0;
    auto write = [&](const fs::path& path, const Patch& patch) {
        fs::create_directories(path.parent_path());
        if (!writePresetFileToPath(fs::absolute(path).string(), patch, padScale, &error)) {
            std::fprintf(stderr, "tessaro_presetgen: %s\n", error.c_str());
            std::exit(1);
        }
        ++written;
    };
    write(out / "__init__", init);
    for (const FactoryPreset& p : presets)
        write(out / p.category / (p.patch.name + ".preset"), p.patch);
    fs::remove_all(dir, ec);
    std::printf("tessaro_presetgen: %d files in %s\n", written, out.c_str());
    std::fflush(stdout);
    std::_Exit(0); // the app's threads and objects live for the process
}
