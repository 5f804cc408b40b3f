// The XY, timbre, modulation and scale pages in the launched app on both screens, driven by the
// shell's touches: each page where its layout puts it, the modulation tab shown by its tab, a
// module panel paged by its top band, a held timbre previewed, and the XY origin heard in the
// program's WAV.
#include "screens/PagesRig.h"

#include "app/BundleCheck.h"
#include "dsp/wavFile.h"
#include "support/SignalLevel.h"
#include "support/TempDir.h"
#include "ui/TabGroup.h"
#include "ui/TableWithCategories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class SynthPagesEndToEnd : public PagesRig {
protected:
    // The tab bar page that holds a view.
    View* pageOf(View* v) const
    {
        while (v && v->parent() != tabBar)
            v = v->parent();
        return v;
    }
    static bool shown(const View* v)
    {
        for (; v; v = v->parent())
            if (!v->isVisible())
                return false;
        return true;
    }
};

TEST_P(SynthPagesEndToEnd, PagesSitAtTheirLayoutPlaces)
{
    const int deviceClass = Layout::instance()->deviceClass();
    struct Place {
        const char* name;
        int rectId;
        bool sizedByRect; // switches take their picture's size
    };
    const Place places[] = {
        {"pad:xy", 29, true},       {"pad:tab", 94, true},      {"tab:editor", 93, true},
        {"amp:adsr", 97, true},     {"fil:adsr", 98, true},     {"env:adsr", 99, true},
        {"lfo:group", 102, true},   {"mlfo:rate", 103, true},   {"bpm:mlfo", 104, false},
        {"mlfo:shape", 105, true},  {"mlfo:reset", 106, false}, {"matrix", 111, true},
        {"scl:state", 124, true},   {"scl:mono", 125, false},   {"scl:legato", 126, false},
        {"scl:reset", 127, false},  {"scl:lock", 128, false},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        View* v = mainWindow->findView(p.name);
        ASSERT_NE(v, nullptr);
        LayoutRect r;
        ASSERT_TRUE(layoutTableRect(deviceClass, p.rectId, r));
        EXPECT_FLOAT_EQ(v->_frame.x, r.x);
        EXPECT_FLOAT_EQ(v->_frame.y, r.y);
        if (p.sizedByRect) {
            EXPECT_FLOAT_EQ(v->_frame.w, r.width);
            EXPECT_FLOAT_EQ(v->_frame.h, r.height);
        } else {
            EXPECT_GT(v->_frame.w, 0.0f);
            EXPECT_GT(v->_frame.h, 0.0f);
        }
    }
    // The timbre page: a backdrop and 19 rows on the large screen, 13 rows without on the small.
    auto* list = dynamic_cast<TableWithCategories*>(mainWindow->findView("pad:tab"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->_scroll.visibleRows, deviceClass == 0 ? 19 : 13);
    EXPECT_EQ(list->parent()->_children.size(), deviceClass == 0 ? 3u : 2u);
}

TEST_P(SynthPagesEndToEnd, ThirdTabShowsTheModulationPage)
{
    View* matrix = mainWindow->findView("matrix");
    View* pad = mainWindow->findView("pad:xy");
    ASSERT_NE(matrix, nullptr);
    frames(2); // the tab bar shows its first tab from the first drawn frame on
    EXPECT_FALSE(shown(matrix));
    EXPECT_TRUE(shown(pad));
    tap(tabCentre(2));
    frames(2);
    EXPECT_EQ(pageOf(matrix), tabBar->_children[2]);
    EXPECT_TRUE(shown(matrix));
    EXPECT_TRUE(shown(mainWindow->findView("amp:adsr")));
    EXPECT_FALSE(shown(pad));
    EXPECT_FALSE(shown(mainWindow->findView("pad:tab")));
}

TEST_P(SynthPagesEndToEnd, TopBandOfTheLeftModulesSlidesToTheNeighbouringPanel)
{
    auto* group = dynamic_cast<TabGroup*>(mainWindow->findView("mod:left"));
    ASSERT_NE(group, nullptr);
    const int n = int(group->_children.size());
    ASSERT_GT(n, 1);
    ASSERT_EQ(group->currentPage(), 0);
    const Point o = group->absoluteOrigin();
    tap({o.x + group->_frame.w / 2.0f, o.y + 5.0f});
    EXPECT_TRUE(group->sliding());
    frames(TabGroup::kSlideFrames + 2);
    EXPECT_FALSE(group->sliding());
    EXPECT_EQ(group->currentPage(), n - 1); // the top band goes back, wrapping round
    EXPECT_TRUE(shown(group->_children[std::size_t(n - 1)]));
    EXPECT_FALSE(group->_children[0]->isVisible());
}

TEST_P(SynthPagesEndToEnd, HeldTimbreSoundsItsPreviewAQuickTapDoesNot)
{
    tap(tabCentre(1));
    auto* list = dynamic_cast<TableWithCategories*>(mainWindow->findView("pad:tab"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->rowCount(), 0) << "the factory timbres are in the documents folder";
    const Point o = list->absoluteOrigin();
    auto rowCentre = [&](int row) {
        return Point{o.x + list->_frame.w / 2.0f, o.y + (float(row) + 0.5f) * list->rowHeight()};
    };
    tap(rowCentre(0)); // unfolds the first category: its timbres follow it
    ASSERT_GT(list->rowCount(), 1);
    ASSERT_FALSE(list->_rows[1]->isCategory());
    frames(30);

    const std::vector<float> quiet = record(10);
    touch(ScriptOp::TouchBegin, 0, rowCentre(1));
    const std::vector<float> tapped = record(6); // lifted after 0.1 s
    touch(ScriptOp::TouchEnd, 0, rowCentre(1));
    const std::vector<float> afterTap = record(40);
    EXPECT_LT(rms(quiet), 1e-4);
    EXPECT_LT(rms(tapped), 1e-4);
    EXPECT_LT(rms(afterTap), 1e-4) << "a quick tap previews nothing";

    touch(ScriptOp::TouchBegin, 0, rowCentre(2));
    const std::vector<float> held = record(45); // 0.75 s
    touch(ScriptOp::TouchEnd, 0, rowCentre(2));
    EXPECT_GT(rms(held), 0.005) << "a timbre held for 0.75 s is heard";
}

INSTANTIATE_TEST_SUITE_P(BothScreens, SynthPagesEndToEnd, ::testing::Values(1024, 1366), screenName);

// ---- the program itself: the XY origin heard in the WAV ----

#ifdef TESSARO_APP_PATH

// The left channel of a 16-bit stereo WAV.
std::vector<float> leftChannel(const std::string& path)
{
    WavReadFile file(path);
    std::vector<float> all(std::size_t(file.frameCount()) * 2);
    all.resize(std::size_t(file.readFloats(all.data(), int(all.size()))));
    std::vector<float> left;
    for (std::size_t i = 0; i < all.size(); i += 2)
        left.push_back(all[i]);
    return left;
}

int runProgram(const TempDir& dir, const std::string& args, std::string& out)
{
    const std::string cmd = "cd '" + dir.path() + "' && '" TESSARO_APP_PATH "' --headless --documents docs --caches caches"
                            " --resources '" TESSARO_BUNDLE_DIR "' --seed 1 " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return pclose(p);
}

// The screens of the program runs below: one test each, so that each stays short.
struct ProgramScreen {
    const char* size;
    Point key;  // on the keyboard
    Point pad;  // on the XY pad, the origin's height
};
const ProgramScreen kProgramScreens[] = {
    {"1024x768", {600, 700}, {374, 400}},
    {"1366x1024", {800, 920}, {505, 560}},
};

// Names the screen in test listings.
void PrintTo(const ProgramScreen& s, std::ostream* os) { *os << s.size; }

class SynthPagesProgram : public ::testing::TestWithParam<ProgramScreen> {};

// With a key held, dragging the pad's origin changes the sound against the same run without
// the drag; up to the drag both runs are the same to the sample.
TEST_P(SynthPagesProgram, DraggedXyOriginChangesTheWav)
{
    if (!missingBundleContent().empty())
        GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
    {
        const ProgramScreen& s = GetParam();
        TempDir dir;
        auto script = [&](bool drag) {
            std::string text = "frames 5\n";
            text += "touch begin 0 " + std::to_string(s.key.x) + " " + std::to_string(s.key.y) + "\n";
            text += "frames 30\n";
            if (drag) {
                text += "touch begin 1 " + std::to_string(s.pad.x) + " " + std::to_string(s.pad.y) + "\n";
                for (int i = 1; i <= 10; ++i)
                    text += "frames 1\ntouch move 1 " + std::to_string(s.pad.x - 20.0f * float(i)) + " " +
                            std::to_string(s.pad.y - 25.0f * float(i)) + "\n";
                text += "touch end 1 " + std::to_string(s.pad.x - 200.0f) + " " + std::to_string(s.pad.y - 250.0f) + "\n";
            } else {
                text += "frames 10\n";
            }
            text += "frames 40\nquit\n";
            return text;
        };
        dir.write("still.txt", script(false));
        dir.write("dragged.txt", script(true));
        std::string out;
        const int still = runProgram(dir, std::string("--size ") + s.size + " --script still.txt --wav still.wav", out);
        if (out.find("no headless OpenGL ES context") != std::string::npos)
            GTEST_SKIP() << "no headless OpenGL ES here";
        ASSERT_EQ(still, 0) << out;
        ASSERT_EQ(runProgram(dir, std::string("--size ") + s.size + " --script dragged.txt --wav dragged.wav", out), 0)
            << out;
        const std::vector<float> a = leftChannel(dir.file("still.wav"));
        const std::vector<float> b = leftChannel(dir.file("dragged.wav"));
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 44100u);
        const std::size_t dragStart = 44100 * 35 / 60 - 2048; // a little before frame 35
        std::vector<float> difference(a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            difference[i] = a[i] - b[i];
        EXPECT_EQ(rmsOf(difference, 0, dragStart), 0.0) << "the runs agree until the drag";
        const std::size_t tail = a.size() - 44100 * 30 / 60;
        EXPECT_GT(rmsOf(a, tail, a.size()), 0.01) << "the held key is heard";
        EXPECT_GT(rmsOf(difference, tail, a.size()), 0.1 * rmsOf(a, tail, a.size()))
            << "the moved origin changes the sound";
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, SynthPagesProgram, ::testing::ValuesIn(kProgramScreens),
                         [](const auto& info) { return info.param.key.x == 600 ? "Small" : "Large"; });

#endif

} // namespace
