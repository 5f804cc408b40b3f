// The text box: cursor placement under the finger, the caret, and the limits on typed text.
#include <gtest/gtest.h>

#include "PopupRig.h"

#include "ui/SimpleTextBox.h"

namespace {

struct TextBoxRig : PopupRig {
    TextBoxRig()
        : box(*h.add<SimpleTextBox>(ViewRect{0, 0, 300, 33}))
    {
        box._fontSize = 20.0f;
        graphics->setFontSize(20);
    }
    float width(const std::string& text) { return graphics->textWidth(text); }
    // The caret's x in the box when drawn with the blink phase on.
    float caretX()
    {
        window->_caretBlink = 5;
        const std::size_t before = graphics->images().size();
        box.draw(0.0);
        // The caret is the last glyph queued: a "|" drawn in red.
        EXPECT_GT(graphics->images().size(), before);
        const DeferredImage& caret = graphics->images().back();
        EXPECT_EQ(caret.state.r, 1.0f);
        EXPECT_EQ(caret.state.g, 0.0f);
        return caret.x;
    }
    SimpleTextBox& box;
};

} // namespace

TEST(SimpleTextBox, TouchPlacesTheCursorNearTheTouchedCharacter)
{
    TextBoxRig rig;
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    rig.box._text = "HELLO";
    struct Case {
        const char* what;
        float x;
        int cursor;
    };
    const float three = rig.width("HEL");
    const Case cases[] = {
        {"at the left edge", 1.0f, 0},
        {"on the boundary after HEL", three, 2},
        {"right of the text", rig.width("HELLO ") + 40.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.box._textCursor = 3;
        rig.begin(c.x, 10);
        rig.end(c.x, 10);
        EXPECT_EQ(rig.box._textCursor, c.cursor);
    }
    // Typing at the placed cursor inserts there.
    rig.begin(three, 10);
    rig.end(three, 10);
    EXPECT_TRUE(rig.box.keyPressed('X'));
    EXPECT_EQ(rig.box._text, "HEXLLO");
}

TEST(SimpleTextBox, EmptyFocusedBoxShowsTheCaretAtSeven)
{
    TextBoxRig rig;
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    rig.box._focused = true;
    const float x = rig.caretX();
    // Glyph quads start at the pen plus the glyph's bearing: compare with "|" drawn at 7.
    rig.graphics->drawText(Point{7.0f, 0.0f}, "|");
    EXPECT_FLOAT_EQ(x, rig.graphics->images().back().x);
}

TEST(SimpleTextBox, TypingStopsAtTheBoxWidthAndAtSixtyFourCharacters)
{
    TextBoxRig rig;
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    // A full box: characters stop where the next would pass W - 20, at any cursor.
    for (int i = 0; i < 200; ++i)
        rig.box.keyPressed('W');
    const std::string full = rig.box._text;
    EXPECT_LE(rig.width(full), 300.0f - 20.0f);
    EXPECT_GT(rig.width(full + "W"), 300.0f - 20.0f);
    rig.box._textCursor = 2;
    EXPECT_TRUE(rig.box.keyPressed('W'));
    EXPECT_EQ(rig.box._text, full);
    rig.box._textCursor = 500; // a stale cursor past the end
    rig.box.keyPressed(kKeyBackspace);
    EXPECT_EQ(rig.box._text.size(), full.size() - 1);
    rig.box.draw(0.0);
    EXPECT_LE(rig.box._textCursor, int(rig.box._text.size()));

    // Narrow characters: the 65th is refused.
    rig.box._frame.w = 2000.0f;
    rig.box._text.clear();
    rig.box._textCursor = -1;
    for (int i = 0; i < 65; ++i)
        rig.box.keyPressed('i');
    EXPECT_EQ(rig.box._text.size(), 64u);
    rig.box.keyPressed(9); // a control character is no text
    EXPECT_EQ(rig.box._text.size(), 64u);
}

TEST(SimpleTextBox, TextSetByCodeIsCutToFitAndTheCursorStaysInRange)
{
    TextBoxRig rig;
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    rig.box._text = std::string(60, 'M');
    rig.box._textCursor = 58;
    rig.box.draw(0.0);
    EXPECT_LT(rig.box._text.size(), 60u);
    EXPECT_LE(rig.width(rig.box._text), 280.0f);
    EXPECT_EQ(rig.box._textCursor, -1);
    rig.box.keyPressed(kKeyBackspace);
    rig.box.keyPressed('A');
    EXPECT_EQ(rig.box._text.back(), 'A');
}

// A name set by code may hold letters of two bytes ("Café Ünï", a preset's name in the save
// prompt): the cursor, deleting and a touch work by whole letters, so no key leaves half of one.
TEST(SimpleTextBox, ANameWithLettersOfTwoBytesIsEditedByWholeLetters)
{
    TextBoxRig rig;
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    rig.box._text = "Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF";
    rig.box._textCursor = -1;
    struct Step {
        int key;
        const char* text;
        int cursor;
    };
    const Step steps[] = {
        {kKeyBackspace, "Caf\xC3\xA9 \xC3\x9Cn", -1},
        {kKeyCursorLeft, "Caf\xC3\xA9 \xC3\x9Cn", 8},
        {kKeyCursorLeft, "Caf\xC3\xA9 \xC3\x9Cn", 6},
        {kKeyDeleteForward, "Caf\xC3\xA9 n", 6},
        {kKeyBackspace, "Caf\xC3\xA9n", 5},
        {kKeyBackspace, "Cafn", 3},
        {kKeyCursorRight, "Cafn", -1},
        {'A', "CafnA", -1},
    };
    for (const Step& s : steps) {
        rig.box.keyPressed(s.key);
        EXPECT_EQ(rig.box._text, s.text) << "after key " << s.key;
        EXPECT_EQ(rig.box._textCursor, s.cursor) << "after key " << s.key;
    }
    // A touch anywhere over the text puts the cursor at the start of a letter.
    rig.box._text = "\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C";
    for (float x = 0.0f; x < rig.width(rig.box._text) + 10.0f; x += 1.0f) {
        rig.begin(x, 10);
        rig.end(x, 10);
        const int c = rig.box._textCursor;
        EXPECT_TRUE(c == -1 || c % 2 == 0) << "x " << x << ": cursor " << c;
    }
}

// Typed letters of two to four bytes go in whole, at the cursor; the byte limit refuses a
// letter that would pass it rather than keep a part of it.
TEST(SimpleTextBox, TypedLettersGoInWholeAndTheLimitNeverSplitsOne)
{
    TextBoxRig rig;
    if (!rig.hasFont())
        GTEST_SKIP() << "no UI typeface installed";
    rig.box._frame.w = 2000.0f;
    for (const int key : {int('C'), int('a'), int('f'), 0xE9, int(' '), 0x39B, 0x1F3B5})
        EXPECT_TRUE(rig.box.keyPressed(key));
    EXPECT_EQ(rig.box._text, "Caf\xC3\xA9 \xCE\x9B\xF0\x9F\x8E\xB5");
    rig.box._textCursor = 3;
    rig.box.keyPressed(0xDC);
    EXPECT_EQ(rig.box._text, "Caf\xC3\x9C\xC3\xA9 \xCE\x9B\xF0\x9F\x8E\xB5");
    EXPECT_EQ(rig.box._textCursor, 5);

    rig.box._text = std::string(61, 'i');
    rig.box._textCursor = -1;
    rig.box._fullFrames = 0;
    rig.box.keyPressed(0x1F3B5); // 65 bytes: refused whole
    EXPECT_EQ(rig.box._text, std::string(61, 'i'));
    EXPECT_TRUE(rig.box.showsFull());
    rig.box.keyPressed(0x39B); // 63 bytes: taken
    EXPECT_EQ(rig.box._text, std::string(61, 'i') + "\xCE\x9B");
}
