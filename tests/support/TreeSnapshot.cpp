// Tree listing for golden files (see the header).
#include "support/TreeSnapshot.h"

#include "screens/Callbacks.h"
#include "screens/SetupCallbacks.h"
#include "screens/ParamCallback.h"
#include "screens/CcMapping.h"
#include "screens/MidiPorts.h"
#include "screens/SetupCallbacks.h"
#include "ui/AlertPopup.h"
#include "ui/ScaleEditor.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace {

// Turns the view's typeid name into a readable C++ name. __cxa_demangle returns a malloc'd buffer,
// hence std::free as the deleter. When it fails (status not 0), the mangled name is returned
// instead.
std::string className(const View& view)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(view).name(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && name ? name.get() : typeid(view).name();
}

// %g keeps numbers short and stable in golden files, e.g. 27.0f prints "27" and 0.5f prints "0.5",
// with at most six significant digits.
std::string number(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", double(v));
    return buffer;
}

// Writes the view's line, then each child one level deeper. The depth-first, child-order listing
// in the header comes from this recursion: a root's grandchild is written as depth 2.
void list(std::ostringstream& out, View* view, int depth)
{
    const ViewRect& f = view->_frame;
    out << depth << ' ' << className(*view) << ' ' << (view->name().empty() ? "-" : view->name()) << ' '
        << number(f.x) << ',' << number(f.y) << ',' << number(f.w) << ',' << number(f.h) << ' '
        << number(view->alpha()) << ' ' << (view->_callback ? callbackName(view->_callback) : "-") << '\n';
    for (View* child : view->_children)
        list(out, child, depth + 1);
}

} // namespace

std::string treeSnapshot(View* root)
{
    std::ostringstream out;
    list(out, root, 0);
    return out.str();
}

// Function pointers are compared by address, and ENTRY turns each function's own name into its
// label. A callback missing from the table is listed as "?". A new callback shows up as "?" in
// golden files until it is added here.
const char* callbackName(ViewCallback callback)
{
    struct Entry {
        ViewCallback callback;
        const char* name;
    };
#define ENTRY(f) {f, #f}
    static const Entry kEntries[] = {
        ENTRY(paramCallback),          ENTRY(monoCallback),           ENTRY(legatoCallback),
        ENTRY(phaseResetCallback),     ENTRY(lfoKeyTriggerCallback),  ENTRY(unisonCallback),
        ENTRY(filterModeCallback),     ENTRY(holdCallback),           ENTRY(scaleLockCallback),
        ENTRY(pathEditCallback),       ENTRY(pathModeCallback),       ENTRY(pathClearCallback),
        ENTRY(correctionCallback),     ENTRY(toggleModStrips),        ENTRY(presetSelectCallback),
        ENTRY(categoryCallback),       ENTRY(previousPresetCallback), ENTRY(nextPresetCallback),
        ENTRY(newPresetCallback),      ENTRY(deletePresetCallback),   ENTRY(randomPresetCallback),
        ENTRY(emptyCallback),          ENTRY(recorderPlayCallback),   ENTRY(recorderRecordCallback),
        ENTRY(recorderOverdubCallback), ENTRY(recorderClearCallback), ENTRY(recorderExportCallback),
        ENTRY(recorderPasteCallback),  ENTRY(scaleSelectCallback),    ENTRY(scaleRootCallback),
        ENTRY(setupTabCallback),       ENTRY(viewManualCallback),     ENTRY(bluetoothMidiCallback),
        ENTRY(refreshPortsCallback),   ENTRY(midiInCallback),         ENTRY(midiOutCallback),
        ENTRY(mapCcsCallback),         ENTRY(bendFromPresetCallback), ENTRY(mappingChooserCallback),
        ENTRY(panicCallback),          ENTRY(midiChannelOutCallback), ENTRY(midiChannelInCallback),
        ENTRY(bendRangeCallback),      ENTRY(sendChannelPressureCallback), ENTRY(sendPolyPressureCallback),
        ENTRY(sendVelocityCallback),   ENTRY(backgroundAudioCallback), ENTRY(beepCallback),
        ENTRY(sampleRateCallback),     ENTRY(scopeCallback),          ENTRY(bufferSizeCallback),
        ENTRY(closePopupCallback),     ENTRY(onScaleNoteSwitch),
    };
#undef ENTRY
    for (const Entry& e : kEntries)
        if (e.callback == callback)
            return e.name;
    return "?";
}

std::string compareWithGolden(const std::string& name, const std::string& text)
{
    const std::string path = std::string(TESSARO_TEST_DATA_DIR) + "/" + name;
    const char* golden = std::getenv("TESSARO_GOLDEN");
    // Only the exact value "1" rewrites the golden file. The result is "", so the test passes
    // while it writes.
    if (golden && std::string(golden) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return "";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "no golden file " + path + " (run with TESSARO_GOLDEN=1 to write it)";
    std::stringstream want;
    want << in.rdbuf();
    std::istringstream a(want.str()), b(text);
    std::string lineA, lineB;
    // Compares line by line with getline. A final newline present on one side and missing on the
    // other therefore counts as no difference.
    for (int line = 1;; ++line) {
        const bool moreA = bool(std::getline(a, lineA));
        const bool moreB = bool(std::getline(b, lineB));
        if (!moreA && !moreB)
            return "";
        if (!moreA || !moreB || lineA != lineB)
            return name + " line " + std::to_string(line) + ":\n  golden: " + (moreA ? lineA : "(end)") +
                   "\n  built:  " + (moreB ? lineB : "(end)");
    }
}
