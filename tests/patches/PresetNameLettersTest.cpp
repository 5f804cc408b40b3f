// Preset and category names in letters beyond ASCII, in the running app with its own typeface:
// every letter is drawn (none left out, none boxed), rows whose names differ only in accents
// read apart, and each row opens its own file.
#include "App.h"
#include "app/HeadlessRig.h"
#include "font/BitmapFont.h"
#include "font/FontAtlas.h"
#include "font/FontSet.h"
#include "gfx/Graphics.h"
#include "patches/PresetBrowser.h"
#include "ui/Table.h"
#include "ui/Window.h"
#include "util/StringUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace preset_name_letters {

// A preset file with its name and cutoff changed, from the bundled init patch.
std::string presetText(const std::string& name, float cutoff)
{
    std::ifstream in(std::string(TESSARO_BUNDLE_DIR) + "assets/presets/__init__", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const size_t n = text.find("name = 'Untitled'");
    text.replace(n, 17, "name = '" + name + "'");
    const size_t c = text.find("cutoff = ");
    text.replace(c, text.find(',', c) - c, "cutoff = " + std::to_string(cutoff));
    return text;
}

// True when the font at `size` draws every character of text with a glyph of the face.
bool allLetters(int size, const std::string& text)
{
    auto* fonts = dynamic_cast<FontSet*>(mainFontSet);
    if (fonts == nullptr) return false;
    const int previous = fonts->currentSize();
    fonts->selectSize(size);
    size_t index = 0;
    while (FontSet::kSizes[index] != fonts->currentSize()) ++index;
    const BitmapFont& font = *fonts->atlas()->fonts()[index];
    fonts->selectSize(previous);
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Unit unit = nextUtf8Unit(text, at);
        at += unit.length;
        if (unit.isByte || !font.has(unit.value)) return false;
    }
    return true;
}

const std::string kCategory = "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9";  // Ünïcödé
struct Named {
    std::string name;
    float cutoff;
};
const Named kPresets[] = {
    {"Cafe Uni", 0.21f},
    {"Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF", 0.32f},           // Café Ünï
    {"Caf\xC3\xA9 \xC3\x9Cni", 0.43f},                  // Café Üni
    {"\xC4\x8C" "af\xC3\xA9 \xC3\x9Cn\xC3\xAF", 0.54f},  // Čafé Ünï
    {"Caf\xC3\xA8 \xC3\x9Bn\xC3\xAE", 0.65f},           // Cafè Ûnî
};

TEST(PresetNameLetters, NamesThatDifferOnlyInAccentsReadApartAndOpenTheirOwnFiles)
{
    HeadlessRig rig;
    rig.dir.write("documents/presets/Default.preset", presetText("Default", 0.5f));
    for (const Named& p : kPresets)
        rig.dir.write("documents/presets/" + kCategory + "/" + p.name + ".preset", presetText(p.name, p.cutoff));
    LAUNCH_OR_SKIP(rig);
    auto* cats = dynamic_cast<Table*>(mainWindow->findView("pad:cats"));
    auto* list = dynamic_cast<Table*>(mainWindow->findView("pad:presets"));
    ASSERT_NE(cats, nullptr);
    ASSERT_NE(list, nullptr);
    auto tap = [&](Point p) {
        rig.runScript("touch begin 0 " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nframes 1\ntouch end 0 " +
                      std::to_string(p.x) + " " + std::to_string(p.y) + "\nframes 2\n");
    };
    // The preset name opens the panel; a tap on the category's row lists its presets.
    View* name = mainWindow->findView("pad:name");
    ASSERT_NE(name, nullptr);
    const Point nameOrigin = name->absoluteOrigin();
    tap({nameOrigin.x + 10, nameOrigin.y + name->_frame.h / 2});
    const int category = cats->selectByText(kCategory);
    ASSERT_GE(category, 0);
    const Point catsOrigin = cats->absoluteOrigin();
    tap({catsOrigin.x + cats->_frame.w / 2, catsOrigin.y + cats->rowHeight() * (float(category) + 0.5f)});
    ASSERT_EQ(list->_items.size(), std::size(kPresets));

    // What one frame draws.
    std::vector<DrawnText> texts;
    mainGraphics->setTextLog(&texts);
    rig.runner->runFrames(1);
    mainGraphics->setTextLog(nullptr);
    auto drawnAs = [&](const std::string& name) -> const DrawnText* {
        for (const DrawnText& t : texts)
            if (t.text == name) return &t;
        return nullptr;
    };
    const DrawnText* categoryRow = drawnAs(kCategory);
    ASSERT_NE(categoryRow, nullptr) << "the category's row does not read " << kCategory;
    EXPECT_TRUE(allLetters(categoryRow->fontSize, kCategory));
    std::vector<std::u32string> looks;
    for (const Named& p : kPresets) {
        SCOPED_TRACE(p.name);
        const DrawnText* row = drawnAs(p.name);
        ASSERT_NE(row, nullptr) << "no row reads the whole name";
        EXPECT_TRUE(allLetters(row->fontSize, p.name)) << "a letter of the name is not drawn as itself";
        mainGraphics->setFontSize(row->fontSize);
        const std::u32string look = mainGraphics->drawnForm(p.name);
        for (const std::u32string& other : looks)
            EXPECT_NE(look, other) << "two rows read alike";
        looks.push_back(look);
    }

    // A tap on each row opens that row's own file.
    const Point listOrigin = list->absoluteOrigin();
    for (std::size_t i = 0; i < list->_items.size(); ++i) {
        const std::string item = list->_items[i];
        SCOPED_TRACE(item);
        tap({listOrigin.x + list->_frame.w / 2, listOrigin.y + list->rowHeight() * (float(i) + 0.5f)});
        EXPECT_EQ(shownPresetName(), item);
        EXPECT_EQ(currentPresetFile(), rig.dir.file("documents/presets/" + kCategory + "/" + item + ".preset"));
        float cutoff = -1.0f;
        for (const Named& p : kPresets)
            if (p.name == item) cutoff = p.cutoff;
        EXPECT_NEAR(mainWindow->findView("fil:cutoff")->value(), cutoff, 1e-6f);
    }
}

}  // namespace preset_name_letters
