// The window's command queue and the default key editing of views.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Command.h"
#include "ui/Window.h"

namespace {

std::vector<std::string> commandsRan;

// Records its name when run; optionally posts another command while running.
struct NoteCmd : Command {
    NoteCmd(std::string name, std::unique_ptr<Command> followUp = nullptr)
        : name(std::move(name)), followUp(std::move(followUp)) {}
    void execute(Window& window) override
    {
        commandsRan.push_back(name);
        if (followUp)
            window.post(std::move(followUp));
    }
    std::string name;
    std::unique_ptr<Command> followUp;
};

} // namespace

TEST(WindowCommands, RunInOrderAndAPostDuringTheLastOneWaitsForTheNextFrame)
{
    Window window(320, 240);
    commandsRan.clear();
    window.runCommands(); // empty queue: nothing
    EXPECT_TRUE(commandsRan.empty());

    // "a" posts "a2" while "b" is still queued: a2 runs in this frame, after b.
    window.post(std::make_unique<NoteCmd>("a", std::make_unique<NoteCmd>("a2")));
    window.post(std::make_unique<NoteCmd>("b"));
    window.runCommands();
    EXPECT_EQ(commandsRan, (std::vector<std::string>{"a", "b", "a2"}));
    EXPECT_EQ(window.queuedCommands(), 0u);

    // "c" is the only one queued and posts "c2": c2 waits for the next frame.
    commandsRan.clear();
    window.post(std::make_unique<NoteCmd>("c", std::make_unique<NoteCmd>("c2")));
    window.runCommands();
    EXPECT_EQ(commandsRan, (std::vector<std::string>{"c"}));
    EXPECT_EQ(window.queuedCommands(), 1u);
    window.runCommands();
    EXPECT_EQ(commandsRan, (std::vector<std::string>{"c", "c2"}));
    EXPECT_EQ(window.queuedCommands(), 0u);
}

TEST(WindowCommands, KeyCommandGoesToItsTargetOrNowhere)
{
    Window window(320, 240);
    auto box = std::make_unique<View>(ViewRect{0, 0, 100, 20});
    box->_editableText = true;
    window.addChild(box.get());
    window.post(std::make_unique<KeyPressedCmd>(nullptr, 'q'));
    window.post(std::make_unique<KeyPressedCmd>(box.get(), 'h'));
    window.post(std::make_unique<KeyPressedCmd>(box.get(), 'i'));
    window.post(std::make_unique<KeyPressedCmd>(box.get(), kKeyBackspace));
    window.runCommands();
    EXPECT_EQ(box->_text, "h");
}

TEST(WindowCommands, TouchCommandsReachTheWindowRouting)
{
    Window window(320, 240);
    auto pad = std::make_unique<View>(ViewRect{10, 10, 100, 100});
    window.addChild(pad.get());
    TouchInfo info{0.5f, 1.2f, true};
    window.post(std::make_unique<TouchStartCmd>(4, 1.0, Point{20, 20}, info, 1));
    window.runCommands();
    EXPECT_EQ(window.touchSlot(4), pad.get());
    EXPECT_TRUE(pad->_touched);
    window.post(std::make_unique<TouchMoveCmd>(4, 1.1, Point{30, 30}, info));
    window.post(std::make_unique<TouchEndCmd>(4, 1.2, Point{30, 30}, info));
    window.runCommands();
    EXPECT_EQ(window.touchSlot(4), nullptr);
    EXPECT_FALSE(pad->_touched);
    EXPECT_EQ(window.activeTouches(), 0);
}

TEST(ViewKeys, EditingTable)
{
    struct Case {
        const char* text;
        int cursor;
        int key;
        bool editable;
        const char* expectText;
        int expectCursor;
        bool expectHandled;
    };
    const Case cases[] = {
        // not editable: nothing
        {"abc", -1, 'x', false, "abc", -1, false},
        // cursor right
        {"abc", -1, kKeyCursorRight, true, "abc", -1, true},
        {"abc", 2, kKeyCursorRight, true, "abc", -1, true},
        {"abc", 0, kKeyCursorRight, true, "abc", 1, true},
        {"", -1, kKeyCursorRight, true, "", -1, true},
        // cursor left
        {"abc", 0, kKeyCursorLeft, true, "abc", 0, true},
        {"abc", -1, kKeyCursorLeft, true, "abc", 2, true},
        {"abc", 2, kKeyCursorLeft, true, "abc", 1, true},
        // backspace
        {"", 3, kKeyBackspace, true, "", -1, true},
        {"abc", -1, kKeyBackspace, true, "ab", -1, true},
        {"abc", 0, kKeyBackspace, true, "abc", 0, true},
        {"abc", 2, kKeyBackspace, true, "ac", 1, true},
        // delete forward
        {"", 0, kKeyDeleteForward, true, "", -1, true},
        {"abc", 0, kKeyDeleteForward, true, "bc", 0, true},
        {"abc", -1, kKeyDeleteForward, true, "abc", -1, true},
        {"abc", 1, kKeyDeleteForward, true, "ac", 1, true},
        {"abc", 2, kKeyDeleteForward, true, "ab", -1, true},
        // characters
        {"ab", -1, 'x', true, "abx", -1, true},
        {"ab", 0, 'x', true, "xab", 1, true},
        {"ab", 1, ' ', true, "a b", 2, true},
        {"ab", -1, '~', true, "ab~", -1, true},
        // a key is a character, its code point: its UTF-8 bytes go in whole, the cursor after them
        {"ab", -1, 0xC8, true, "ab\xC3\x88", -1, true},
        {"ab", 1, 0x39B, true, "a\xCE\x9B" "b", 3, true},
        {"ab", 0, 0x1F3B5, true, "\xF0\x9F\x8E\xB5" "ab", 4, true},
        {"\xCE\x9B", 2, 'x', true, "\xCE\x9Bx", 3, true},
        // controls and what is no character type nothing
        {"ab", -1, '\n', true, "ab", -1, true},
        {"ab", -1, 0, true, "ab", -1, true},
        {"ab", -1, 127, true, "ab", -1, true},
        {"ab", -1, 0x85, true, "ab", -1, true},
        {"ab", -1, 0xD800, true, "ab", -1, true},
        {"ab", -1, 0x110000, true, "ab", -1, true},
        // other negative keys change nothing
        {"ab", 1, -3, true, "ab", 1, true},
        {"ab", 1, -100, true, "ab", 1, true},
        // a cursor left beyond the text (the text was shortened elsewhere) acts as the end
        {"ab", 9, kKeyBackspace, true, "a", -1, true},
        {"ab", 9, kKeyDeleteForward, true, "ab", 9, true},
        {"ab", 9, 'c', true, "abc", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "' cursor " + std::to_string(c.cursor) + " key " +
                     std::to_string(c.key));
        View v(ViewRect{0, 0, 100, 20});
        v._text = c.text;
        v._textCursor = c.cursor;
        v._editableText = c.editable;
        v._needsLayout = false;
        EXPECT_EQ(v.keyPressed(c.key), c.expectHandled);
        EXPECT_EQ(v._text, c.expectText);
        EXPECT_EQ(v._textCursor, c.expectCursor);
        EXPECT_EQ(v._needsLayout, c.expectHandled);
    }
}
