// The preset name and save button: the panel toggle, the 50-frame hold and the messages.
#include <gtest/gtest.h>

#include "PopupRig.h"

#include "gfx/Layout.h"
#include "ui/SaveButton.h"
#include "util/StringUtil.h"

namespace {

std::vector<std::string> asked;
void recordAsk(const std::string& name) { asked.push_back(name); }

struct SaveRig : PopupRig {
    SaveRig()
    {
        previousAsk = SaveButton::askSavePresetAs;
        SaveButton::askSavePresetAs = recordAsk;
        asked.clear();
        button = h.add<SaveButton>(ViewRect{0, 0, 300, 40}, "pad:name");
        button->_text = "Init";
        panel = h.add<Presets>(ViewRect{0, 100, 500, 400}, "pad:root");
        panel->setAlpha(0.0f);
    }
    ~SaveRig() { SaveButton::askSavePresetAs = previousAsk; }
    float saveX() const { return button->_frame.w - 5.0f; }
    // Draws n frames; returns how many of them showed the name.
    int frames(int n)
    {
        int named = 0;
        for (int i = 0; i < n; ++i)
            named += h.frame().text(button->_text) ? 1 : 0;
        return named;
    }

    void (*previousAsk)(const std::string&) = nullptr;
    SaveButton* button = nullptr;
    Presets* panel = nullptr;
};

} // namespace

TEST(SaveButton, NamePartTogglesThePresetPanel)
{
    SaveRig rig;
    rig.tap(20, 20);
    EXPECT_EQ(rig.window->modalPopup(), rig.panel);
    EXPECT_TRUE(rig.panel->isVisible());
    rig.tap(400, 700); // touches outside the panel pass through and leave it open
    EXPECT_EQ(rig.window->modalPopup(), rig.panel);
    rig.tap(20, 20);
    EXPECT_EQ(rig.window->modalPopup(), nullptr);
    EXPECT_FALSE(rig.panel->isVisible());
    rig.panel->close();
    EXPECT_EQ(rig.panel->alpha(), 0.0f);
}

TEST(SaveButton, HoldingTheSaveAreaAsksOnTheFiftiethFrame)
{
    struct Case {
        const char* name;
        int held;
        std::size_t asks;
    };
    const Case cases[] = {{"Init", 49, 0}, {"Init", 50, 1}, {"Init", 80, 1}, {"", 80, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " held " + std::to_string(c.held));
        SaveRig rig;
        rig.button->_text = c.name;
        rig.begin(rig.saveX(), 20);
        rig.frames(c.held);
        rig.end(rig.saveX(), 20);
        rig.frames(3);
        EXPECT_EQ(asked.size(), c.asks);
        if (c.asks) {
            EXPECT_EQ(asked[0], c.name);
        }
    }
}

TEST(SaveButton, MessageHidesTheNameForFiftyFramesThenStops)
{
    SaveRig rig;
    rig.begin(rig.saveX(), 20);
    rig.end(rig.saveX(), 20);
    const WidgetFrame first = rig.h.frame();
    const DrawnText* message = first.text("hold to save");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->state.r, 1.0f);
    EXPECT_EQ(message->state.g, 0.0f);
    EXPECT_EQ(rig.frames(49), 0);
    EXPECT_EQ(rig.frames(10), 10);
    EXPECT_EQ(rig.button->_messageTimer, 0);
}

TEST(SaveButton, LongNameIsCutToSixteenCharacters)
{
    SaveRig rig;
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    rig.button->_frame.w = 229.0f; // as on the small screen's main page
    // Characters, not bytes: a name in letters of two or more bytes is cut between whole
    // letters, so the main page never shows a stray byte's box.
    std::string macrons;
    for (int i = 0; i < 30; ++i)
        macrons += "\xC4\x80"; // A with macron
    const std::string lyra = "\xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1"; // Greek "Lyra", drawn as boxes
    struct Case {
        std::string name;
        const char* shown; // null: characters the face lacks, boxes too wide for 16 to fit
    };
    const Case cases[] = {
        {"A Very Long Preset Name Indeed", "A Very Long Pres..."},
        {"Short", "Short"},
        {macrons, nullptr},
        {lyra + " " + lyra + " " + lyra + " " + lyra + " " + lyra + " " + lyra, nullptr},
        {"Pad \xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5 with four-byte characters", nullptr},
    };
    mainGraphics->setFontSize(SaveButton::kFontSize);
    // Up to the button's right edge: over the save area, as the first 16 letters may reach.
    const Layout* layout = Layout::instance();
    const float room = rig.button->_frame.w - (layout ? layout->point(SaveButton::kNamePoint).x : 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.button->_text = c.name;
        const std::string shown = rig.button->shownName();
        if (c.shown != nullptr) {
            EXPECT_EQ(shown, c.shown);
        } else if (c.name == macrons) {
            EXPECT_EQ(shown, macrons.substr(0, 32) + "..."); // 16 letters of two bytes
        } else {
            // As many whole characters as fit, up to 16, and "...", within the box.
            ASSERT_GT(shown.size(), 3u);
            ASSERT_EQ(shown.substr(shown.size() - 3), "...");
            const std::string kept = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(c.name.rfind(kept, 0), 0u);
            EXPECT_TRUE(isUnitBoundary(c.name, kept.size()));
            EXPECT_GE(utf8UnitCount(kept), 1u);
            EXPECT_LT(utf8UnitCount(kept), 16u);
            EXPECT_LE(mainGraphics->textWidth(shown), room);
            const std::string more = c.name.substr(0, nextCharBoundary(c.name, kept.size())) + "...";
            EXPECT_GT(mainGraphics->textWidth(more), room);
        }
        // Drawn, it names no byte that is not UTF-8.
        testing::internal::CaptureStdout();
        rig.h.frame();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("not UTF-8"), std::string::npos) << log;
    }
}

// A message wider than the box (a preset naming several missing timbres) ends in "..." inside
// it, in whole characters, rather than run over what stands beside the box; one that fits
// is shown whole.
TEST(SaveButton, AMessageWiderThanTheBoxEndsInsideIt)
{
    SaveRig rig;
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    rig.button->_frame.w = 230.0f;
    const std::string fits = "timbre not found: Glass";
    rig.button->showMessage(fits);
    EXPECT_EQ(rig.button->_message, fits);

    const std::string wide = "timbre not found: SawPhase, SawVast, SquareSaw, Drawbars, Glass, Chöir, Synth";
    rig.button->showMessage(wide);
    const std::string shown = rig.button->_message;
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(wide.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
    EXPECT_NE(shown.find("SawPhase"), std::string::npos) << "the first missing timbre is named";

    const WidgetFrame frame = rig.h.frame();
    const DrawnText* drawn = frame.text(shown);
    ASSERT_NE(drawn, nullptr);
    mainGraphics->setFontSize(SaveButton::kFontSize);
    EXPECT_LE(drawn->point.x + mainGraphics->textWidth(shown), rig.button->_frame.x + rig.button->_frame.w);
}
