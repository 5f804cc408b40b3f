// Checks that every picture path the program can ask for resolves in the bundle on both screen
// classes: in the atlas pages that class loads (screen scale 2) and as a loose picture (scale 1).
#include "tools/ArtworkSupport.h"

#include "gfx/Image.h"
#include "gfx/Layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace artwork_test;

namespace {

// Every picture path requested on a device class: the layout tables' pictures and the pictures
// the widgets load by name.
std::vector<std::string> requestedPaths(int deviceClass)
{
    // Layout ids whose lookup fails or whose path is empty are skipped.
    std::vector<std::string> paths;
    for (int id = 0; id < Layout::kNumIds; ++id) {
        std::string p;
        if (!layoutTablePath(deviceClass, id, p) || p.empty()) continue;
        if (p.back() == '/') {
            // A folder of numbered meter frames.
            const int n = deviceClass == 0 ? 37 : 26;
            for (int i = 1; i <= n; ++i) paths.push_back(p + std::to_string(i) + ".png");
        } else {
            paths.push_back(p);
        }
    }
    // These names are requested identically on both classes.
    const char* shared[] = {
        "graphics/Misc/Dot.png", "graphics/Misc/DotPath.png", "graphics/Misc/Gradient.png",
        "graphics/Misc/PathPointSolid.png", "graphics/UI/Modules/Buttons/BlackButtonIn.png",
        "graphics/UI/Modules/Buttons/BlackButtonOut.png", "graphics/UI/Modules/Buttons/RedInOn.png",
        "graphics/UI/Modules/Buttons/RedInOff.png", "graphics/UI/Modules/Buttons/RedOutOn.png",
        "graphics/UI/Modules/Buttons/RedOutOff.png", "graphics/UI/Modules/Record/GreenInOn.png",
        "graphics/UI/Modules/Record/GreenInOff.png", "graphics/UI/Modules/Record/GreenOutOn.png",
        "graphics/UI/Modules/Record/GreenOutOff.png", "graphics/UI/Modules/Filter/RightSwitch.png",
        "graphics/UI/Modules/Filter/LeftSwitch.png", "graphics/UI/PitchUp.png", "graphics/UI/PitchDown.png",
        "graphics/UI/ModUp.png", "graphics/UI/WhiteKey.png", "graphics/UI/BlackKey.png",
        "graphics/UI/BlackKeyGlow.png", "graphics/UI/WhiteKeyGlow.png", "graphics/UI/FingerPosition.png",
        "graphics/UI/PathPoint.png", "graphics/UI/KeyPositionHandle.png", "graphics/UI/KeyPositionFill.png",
        "graphics/UI/4Track/LeftPointer.png", "graphics/UI/HoldOn.png", "graphics/UI/HoldOff.png",
        "graphics/UI/ModMatrix/SoftButtonOn.png", "graphics/UI/ModMatrix/SoftButtonOff.png",
        "graphics/UI/4Track/ClipColor.png", "graphics/UI/4Track/FloatingWindows/4TrackFloatingControlWindow.png"};
    for (const char* p : shared) paths.push_back(p);
    // Each name gets an On and an Off path, e.g. "graphics/UI/ScalePage/MonoOn.png", which makes 8
    // paths here, 10 for the transport and 12 for the 4Track buttons.
    for (const char* s : {"Mono", "PhaseReset", "Legato", "ScaleLock"})
        for (const char* state : {"On", "Off"})
            paths.push_back(std::string("graphics/UI/ScalePage/") + s + state + ".png");
    for (const char* t : {"Rewind", "Stop", "Play", "Pause", "Record"})
        for (const char* state : {"On", "Off"})
            paths.push_back(std::string("graphics/UI/TransportBar/") + t + state + ".png");
    for (const char* t : {"SmallM", "SmallS", "SmallR", "SmallLoop", "Options", "Snap"})
        for (const char* state : {"On", "Off"})
            paths.push_back(std::string("graphics/UI/4Track/") + t + state + ".png");
    char buf[64];
    // Dial0000 to Dial0115 gives 116 frames; the four-digit padding matches the zero-padded names
    // the atlas checks.
    for (int i = 0; i <= 115; ++i) {
        std::snprintf(buf, sizeof buf, "graphics/Dial/Dial%04d.png", i);
        paths.push_back(buf);
    }
    // SoftDial0000 to SoftDial0089 gives 90 frames.
    for (int i = 0; i <= 89; ++i) {
        std::snprintf(buf, sizeof buf, "graphics/SoftDial/SoftDial%04d.png", i);
        paths.push_back(buf);
    }
    // The 26 level-meter frames and 23 battery pictures are requested on both classes.
    for (int i = 1; i <= 26; ++i)
        paths.push_back("graphics/UI/4Track/FloatingWindows/LevelMeters/level" + std::to_string(i) + ".png");
    for (int i = 1; i <= 23; ++i) paths.push_back("graphics/UI/Battery/" + std::to_string(i) + ".png");
    // Module panel labels: up and down on the small screen, up only on the large one.
    for (const char* m : {"Orbit", "Filter", "Path", "Delay", "Thick", "Record"}) {
        paths.push_back(std::string("graphics/UI/Modules/ModuleLabels/") + m + "Up.png");
        if (deviceClass == 1) paths.push_back(std::string("graphics/UI/Modules/ModuleLabels/") + m + "Down.png");
    }
    // Only class 0, the one that also loads ui2 and ui3, asks for these Pro_ pictures.
    if (deviceClass == 0) {
        for (const char* p : {"graphics/UI/Pro_TimbresBackground.png", "graphics/UI/ModMatrix/Pro_ModZoomParams.png",
                              "graphics/UI/ModMatrix/Pro_ModZoomTitleAmp.png",
                              "graphics/UI/ModMatrix/Pro_ModZoomTitleFilter.png",
                              "graphics/UI/ModMatrix/Pro_ModZoomTitleMod.png"})
            paths.push_back(p);
    }
    return paths;
}

}  // namespace

// For each class, a path passes at scale 2 when its key, plain or with "@2x", is on a page that
// class loads. It passes at scale 1 when its loose PNG has a readable header.
TEST(ArtworkPaths, EveryRequestedPictureResolvesOnBothScreensAndScales)
{
    std::vector<std::string> errors;
    const std::vector<AtlasTableRow> rows = readBundleTable(&errors);
    ASSERT_FALSE(rows.empty()) << "no atlas table in the bundle";
    for (int deviceClass = 0; deviceClass <= 1; ++deviceClass) {
        // The pages the atlas loads on this class.
        std::set<std::string> pages{"hd/ui0", "hd/ui1", "hd/knobs"};
        // Class 0 is the only class that also loads the two large-screen pages.
        if (deviceClass == 0) pages.insert({"hd/ui2", "hd/ui3"});
        std::set<std::string> names;
        for (const AtlasTableRow& r : rows)
            if (pages.count(r.page)) names.insert(r.name);
        const std::vector<std::string> paths = requestedPaths(deviceClass);
        // The lower bound catches a list that has shrunk unexpectedly, for example a layout table
        // that returns almost nothing.
        EXPECT_GT(paths.size(), 400u);
        for (const std::string& path : paths) {
            const std::string key = atlasKeyForPath(path);
            EXPECT_TRUE(names.count(key) || names.count(key + "@2x"))
                << "class " << deviceClass << ", scale 2: " << path << " (" << key << ")";
            int w = 0, h = 0;
            EXPECT_TRUE(pngSize(bundleAssets() + loosePicturePath(path), w, h))
                << "class " << deviceClass << ", scale 1: " << path;
        }
    }
}

TEST(ArtworkPaths, SmallScreenPicturesNeverSitOnLargeScreenPages)
{
    // A class-1 picture on ui2/ui3 would be missing there: those pages are not loaded.
    std::vector<std::string> errors;
    std::map<std::string, std::string> pageOf;
    // If a name appears twice, the later row's page wins.
    for (const AtlasTableRow& r : readBundleTable(&errors)) pageOf[r.name] = r.page;
    for (const std::string& path : requestedPaths(1)) {
        const std::string key = atlasKeyForPath(path);
        // The plain key is preferred; the "@2x" form is tried only when the plain key is absent.
        const auto it = pageOf.count(key) ? pageOf.find(key) : pageOf.find(key + "@2x");
        // The assertion stops at the first path whose key is not in the table, because the page
        // check below needs a found entry.
        ASSERT_NE(it, pageOf.end()) << path;
        EXPECT_TRUE(it->second != "hd/ui2" && it->second != "hd/ui3") << path;
    }
}
