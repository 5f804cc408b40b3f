// Every list whose rows can hold a name wider than the row, on both screens and at both screen
// scales: two names that differ only at their end (or only in their middle) read apart, each
// row drawn within the room left of the scroll track (or the play button), cut between whole
// characters, and a tap on a shortened row chooses that row's own name: the song picker's files
// and places, the file browser's projects and sounds, the preset panel's presets and
// categories, the mapping chooser, the randomiser's categories, the timbre list's categories
// and timbres, and the timbre slots. A process fixes its screen at the first Layout::init: a
// case for the other screen skips there and runs again alone.
#include "screens/PageRows.h"
#include "screens/ScaledScreenTest.h"
#include "support/TempDir.h"
#include "support/WidgetHarness.h"

#include "dsp/Synth.h"
#include "dsp/TimbreLoader.h"
#include "gfx/Image.h"
#include "screens/CCPopup.h"
#include "ui/Button.h"
#include "ui/FilePopup.h"
#include "ui/ImportBrowser.h"
#include "ui/ListItems.h"
#include "ui/Popup.h"
#include "ui/Table.h"
#include "ui/TableEditor.h"
#include "ui/TableRandomCategories.h"
#include "ui/TableWithCategories.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Names that shortened at their end alone would read alike, from musicians' folders.
struct NamePair {
    const char* what;
    std::string names[2];
};
const NamePair kPairs[] = {
    {"song takes",
     {"A long song title recorded on a rainy evening take 1", "A long song title recorded on a rainy evening take 2"}},
    {"50-character presets",
     {"A very long preset name that goes on and on \xC5\x81\xC3\xB3" "d\xC5\xBA 1",
      "A very long preset name that goes on and on \xC5\x81\xC3\xB3" "d\xC5\xBA 2"}},
    {"Greek names (drawn as boxes)",
     {"\xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 "
      "\xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xCE\xB1",
      "\xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 "
      "\xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xCE\x9B\xCF\x8D\xCF\x81\xCE\xB1 \xCE\xB2"}},
    {"names that differ in their middle",
     {"Session tape 1 of the long evening rehearsal in the old church hall",
      "Session tape 2 of the long evening rehearsal in the old church hall"}},
};

// One list built with the given row names, and how its rows show and are chosen.
struct BuiltList {
    View* list = nullptr;     // the view whose frame holds the rows
    // A row text's room (points), and the screen x no row text may pass (the scroll track, the
    // play button); asked after the list's pictures are made.
    std::function<float()> room;
    std::function<float()> rightEdge;
    std::function<std::string(const std::string& row)> shown;
    // Taps the screen point on the row and returns the name it chose (null: a row chooses no
    // name of its own).
    std::function<std::string(Point)> choose;
    std::function<void()> remove; // out of the window, so the next list is alone on screen
};

std::vector<std::string> withWav(const std::vector<std::string>& names)
{
    std::vector<std::string> files;
    for (const std::string& n : names)
        files.push_back(n + ".wav");
    return files;
}

bool wholeCharacters(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Unit unit = nextUtf8Unit(text, at);
        if (unit.isByte || unit.length == 0)
            return false;
        at += unit.length;
    }
    return true;
}

std::vector<std::string> gPicked;
void recordPick(const std::string& path) { gPicked.push_back(path); }
void ignoreCancel() {}

class ListRowsApart : public ScaledScreenTest {
protected:
    void SetUp() override
    {
        ScaledScreenTest::SetUp();
        if (IsSkipped())
            return;
        _store = std::make_unique<UserDefaultsStore>(_dir.file("defaults.txt"));
        setUserDefaultsStore(_store.get());
    }
    void TearDown() override
    {
        setUserDefaultsStore(nullptr);
        timbreEditorSlot = -1;
        ScaledScreenTest::TearDown();
    }

    // A fresh folder for one list.
    std::string freshFolder()
    {
        const std::string folder = _dir.file("run" + std::to_string(++_runs));
        _dir.write("run" + std::to_string(_runs) + "/.keep", "");
        return folder;
    }
    void write(const std::string& path) { _dir.write(path.substr(_dir.path().size() + 1), "RIFF"); }

    // A plain table as a page builds it; its rows choose their item.
    BuiltList table(Table* t, const std::vector<std::string>& names)
    {
        setListItems(t, names);
        t->storeValue(-1.0f);
        return tableRows(t);
    }
    BuiltList tableRows(Table* t)
    {
        BuiltList b;
        b.list = t;
        b.room = [t] { return t->rowTextRoom(); };
        b.rightEdge = [t] { return t->absoluteOrigin().x + t->_frame.w - Table::kRowTextRightMargin; };
        b.shown = [t](const std::string& row) {
            for (int i = 0; i < t->itemCount(); ++i)
                if (t->_items[std::size_t(i)] == row)
                    return t->shownRowText(i);
            return std::string("(not listed)");
        };
        b.choose = [this, t](Point p) {
            harness().tap(p);
            return selectedItemText(t);
        };
        b.remove = [t] { t->removeFromParent(); };
        return b;
    }

    BuiltList build(int kind, const std::vector<std::string>& names, std::vector<std::string>& rows);

    TempDir _dir;
    int _runs = 0;

private:
    std::unique_ptr<UserDefaultsStore> _store;
};

const char* const kKinds[] = {
    "song picker's files", "song picker's places", "file browser's projects", "file browser's sounds",
    "presets",             "preset categories",    "mapping chooser",         "random categories",
    "timbre categories",   "timbres",              "timbre slots",
};

BuiltList ListRowsApart::build(int kind, const std::vector<std::string>& names, std::vector<std::string>& rows)
{
    WidgetHarness& h = harness();
    const ViewRect screen{0, 0, float(mainGraphics->width()), float(mainGraphics->height())};
    const std::string kindName = kKinds[kind];
    rows = names;

    if (kindName == "song picker's files" || kindName == "song picker's places") {
        const std::string root = freshFolder();
        auto* browser = h.add<FilePopup>(screen, "", nullptr, root + "/");
        std::vector<ImportPlace> places;
        if (kindName == "song picker's files") {
            rows = withWav(names);
            for (const std::string& file : rows)
                write(root + "/music/" + file);
            places.push_back({"Music", root + "/music"});
        } else {
            // Each place's folder holds one song that tells which place was chosen.
            for (std::size_t i = 0; i < names.size(); ++i) {
                write(root + "/place" + std::to_string(i) + "/song " + std::to_string(i) + ".wav");
                places.push_back({names[i], root + "/place" + std::to_string(i)});
            }
        }
        EXPECT_TRUE(showImportBrowser(browser, places, recordPick, ignoreCancel));
        BuiltList b = tableRows(kindName == "song picker's files" ? browser->_samples : browser->_projects);
        if (kindName == "song picker's files") {
            b.choose = [this, browser, root, places](Point p) {
                // An import hides the picker: it opens again for each row, as the musician opens it.
                EXPECT_TRUE(showImportBrowser(browser, places, recordPick, ignoreCancel));
                harness().frame();
                harness().tap(p);
                gPicked.clear();
                browser->_ok->_callback(browser->_ok, ""); // IMPORT
                const std::string folder = root + "/music/";
                return gPicked.size() == 1 && gPicked[0].rfind(folder, 0) == 0 ? gPicked[0].substr(folder.size())
                                                                             : std::string("(nothing imported)");
            };
        } else {
            b.choose = [this, browser, names](Point p) {
                harness().tap(p);
                const std::vector<std::string>& songs = browser->_samples->_items;
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (songs == std::vector<std::string>{"song " + std::to_string(i) + ".wav"})
                        return names[i];
                return std::string("(no place listed)");
            };
        }
        b.remove = [browser] {
            closeImportBrowser(browser);
            hidePopup(browser);
            browser->removeFromParent();
        };
        return b;
    }
    if (kindName == "file browser's projects" || kindName == "file browser's sounds") {
        const std::string root = freshFolder();
        const bool projects = kindName == "file browser's projects";
        if (!projects)
            rows = withWav(names);
        for (const std::string& row : rows)
            write(projects ? root + "/projects/" + row + "/track.wav" : root + "/projects/Song/" + row);
        auto* browser = h.add<FilePopup>(screen, "", nullptr, root + "/");
        FilePopup::show(browser, 0, "", "Load Project", "Load", nullptr);
        if (!projects) {
            browser->_projects->setValue(0.0f); // "Song": its sounds
        }
        BuiltList b = tableRows(projects ? browser->_projects : browser->_samples);
        b.choose = [this, projects](Point p) {
            harness().tap(p);
            return projects ? FilePopup::currentProject : FilePopup::currentSample;
        };
        b.remove = [browser] {
            hidePopup(browser);
            browser->removeFromParent();
        };
        return b;
    }
    if (kindName == "presets" || kindName == "preset categories") {
        auto* t = h.add<Table>(placeFrame(rectOf(kindName == "presets" ? 91 : 90)));
        t->_scroll.visibleRows = Layout::instance()->deviceClass() == 0 ? 19 : 13;
        return table(t, names);
    }
    if (kindName == "mapping chooser") {
        auto* popup = h.add<CCPopup>(screen);
        popup->_list->_callback = nullptr;
        BuiltList b = table(popup->_list, names);
        b.remove = [popup] { popup->removeFromParent(); };
        return b;
    }
    if (kindName == "random categories") {
        const std::string root = freshFolder();
        for (const std::string& n : names)
            write(root + "/" + n + "/timbre.wav");
        auto* t = h.add<TableRandomCategories>(placeFrame(rectOf(202)), "", nullptr, root);
        t->_scroll.visibleRows = Layout::instance()->deviceClass() == 0 ? 14 : 6;
        for (int i = 0; i < t->itemCount(); ++i)
            t->setEnabled(i, true);
        BuiltList b = tableRows(t);
        // A tap turns its own category off.
        b.choose = [this, t](Point p) {
            for (int i = 0; i < t->itemCount(); ++i)
                t->setEnabled(i, true);
            harness().tap(p);
            for (int i = 0; i < t->itemCount(); ++i)
                if (!t->isItemEnabled(i))
                    return t->_items[std::size_t(i)];
            return std::string("(none turned off)");
        };
        return b;
    }
    if (kindName == "timbre categories" || kindName == "timbres") {
        // Category i holds the timbre named as the category with " lead" after it.
        const std::string root = freshFolder();
        const bool timbres = kindName == "timbres";
        if (timbres) {
            rows.clear();
            for (const std::string& n : names)
                rows.push_back(n + " lead");
        }
        for (const std::string& n : names)
            write(root + "/" + n + "/" + n + " lead.wav");
        auto* t = h.add<TableWithCategories>(placeFrame(rectOf(94)), "", nullptr, root, &h.synth());
        t->_scroll.visibleRows = Layout::instance()->deviceClass() == 0 ? 19 : 13;
        for (TableWithCategories::Row* category : std::vector<TableWithCategories::Row*>(t->_categories))
            t->expand(category);
        BuiltList b;
        b.list = t;
        b.room = [t] { return t->nameRoom(); };
        b.rightEdge = [t] { return t->absoluteOrigin().x + t->_frame.w - Table::kRowTextRightMargin; };
        b.shown = [t](const std::string& row) {
            for (const TableWithCategories::Row* r : t->_rows)
                if (r->name == row)
                    return t->shownName(r);
            return std::string("(not listed)");
        };
        if (timbres) {
            // A tap puts the timbre into the chosen slot.
            b.choose = [this](Point p) {
                timbreEditorSlot = 0;
                harness().synth().timbreNames[0].clear();
                harness().tap(p);
                return harness().synth().timbreNames[0];
            };
        }
        b.remove = [t] { t->removeFromParent(); };
        return b;
    }
    // The timbre slots: slot i holds name i.
    Synth& synth = h.synth();
    for (int slot = 0; slot < kTimbreEditorSlots; ++slot) {
        synth.timbreNames[slot] = slot < int(names.size()) ? names[std::size_t(slot)] : "t" + std::to_string(slot);
        synth.timbreCategories[slot].clear();
        synth.timbreLoadStates[slot] = kTimbreStateLoaded;
    }
    auto* editor = h.add<TableEditor>(placeFrame(rectOf(93)), "", nullptr, &synth);
    BuiltList b;
    b.list = editor;
    b.room = [editor] { return editor->slotTextRoom(); };
    b.rightEdge = [editor] {
        const float inset = Layout::instance()->deviceClass() == 1 ? 0.0f : 10.0f;
        const float play = editor->_playOff ? float(editor->_playOff->width()) : TableEditor::kPlayPictureWidth;
        return editor->absoluteOrigin().x + editor->_frame.w - inset - play;
    };
    b.shown = [editor, names](const std::string& row) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == row)
                return editor->shownSlotTexts()[i];
        return std::string("(not listed)");
    };
    b.remove = [editor] { editor->removeFromParent(); };
    return b;
}

TEST_P(ListRowsApart, NamesThatDifferAtTheirEndReadApartInsideTheRowAndATapChoosesItsOwnName)
{
    WidgetHarness& h = harness();
    for (int kind = 0; kind < int(std::size(kKinds)); ++kind) {
        SCOPED_TRACE(kKinds[kind]);
        int shortened = 0;
        for (const NamePair& pair : kPairs) {
            SCOPED_TRACE(pair.what);
            std::vector<std::string> rows;
            BuiltList b = build(kind, {pair.names[0], pair.names[1]}, rows);
            if (HasFatalFailure())
                return;
            ASSERT_EQ(rows.size(), 2u);
            const WidgetFrame f = h.frame();
            const Point origin = b.list->absoluteOrigin();
            std::vector<std::u32string> looks;
            std::vector<DrawnText> drawn;
            for (const std::string& row : rows) {
                const std::string text = b.shown(row);
                SCOPED_TRACE(text);
                // The row is drawn as shown, inside the list.
                const DrawnText* t = nullptr;
                for (const DrawnText& d : f.texts)
                    if (d.text == text && d.point.x >= origin.x && d.point.x <= origin.x + b.list->_frame.w &&
                        d.point.y >= origin.y && d.point.y <= origin.y + b.list->_frame.h)
                        t = &d;
                ASSERT_NE(t, nullptr) << "no row of the list reads it";
                drawn.push_back(*t);
                mainGraphics->setFontSize(t->fontSize);
                const float width = mainGraphics->textWidth(text);
                EXPECT_LE(width, b.room());
                EXPECT_LE(t->point.x + width, b.rightEdge()) << "drawn under the scroll track or the button";
                EXPECT_TRUE(wholeCharacters(text)) << "cut inside a character";
                if (mainGraphics->textWidth(row) > b.room()) {
                    ++shortened;
                    EXPECT_NE(text.find("..."), std::string::npos) << "cut without a mark";
                } else {
                    EXPECT_EQ(text, row);
                }
                looks.push_back(mainGraphics->drawnForm(text));
            }
            EXPECT_NE(looks[0], looks[1]) << "the two rows read alike: " << drawn[0].text;
            // A tap on a row chooses that row's whole name, shortened or not.
            if (b.choose) {
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const Point p{drawn[i].point.x + 4.0f, drawn[i].point.y - 4.0f};
                    EXPECT_EQ(b.choose(p), rows[i]) << "the tap on \"" << drawn[i].text << "\"";
                    h.frame();
                }
            }
            b.remove();
        }
        EXPECT_GT(shortened, 0) << "no name was wider than the row: the case shows nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, ListRowsApart, bothScreensAtBothScales(), screenAndScaleName);

} // namespace
