// The shared prompt and the project and sample browser, on a temporary documents folder with
// a shell that records what the bridge asks of the platform.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "PopupRig.h"

#include "AppInterface.h"
#include "dsp/EngineRates.h"
#include "ui/AlertMessage.h"
#include "ui/AlertPopup.h"
#include "ui/FilePopup.h"
#include "ui/Label.h"
#include "ui/SaveButton.h"
#include "ui/Button.h"
#include "ui/SimpleTextBox.h"
#include "ui/Table.h"
#include "ui/WidgetHooks.h"

namespace {

struct RecordingShell : ShellDelegate {
    void openManual() override {}
    void enableTextField(View* view) override
    {
        calls.push_back("text");
        keyboardTarget = view;
    }
    void enableNumericTextField(View* view) override
    {
        calls.push_back("numeric");
        keyboardTarget = view;
    }
    void disableTextField() override { calls.push_back("disable"); }
    void showSoundCloud() override {}
    void showMediaPicker() override {}
    void resetAudio() override {}
    void configureBluetoothMidi() override {}
    void showAudioCopy(const std::string& path) override { calls.push_back("audiocopy " + path); }
    void showAudioPaste(int) override {}
    void setTriggerState(int, int) override {}
    std::vector<std::string> calls;
    View* keyboardTarget = nullptr;
};

int loads = 0;
void countLoad(View*, const std::string&) { ++loads; }

// The screen-wide prompt and browser as the main page makes them, and a shell.
struct PopupsRig : PopupRig {
    PopupsRig()
    {
        previousDelegate = sharedAppDelegate();
        setSharedAppDelegate(&shell);
        alert = h.add<AlertPopup>(ViewRect{0, 0, 1024, 768}, "alert");
        browser = h.add<FilePopup>(ViewRect{0, 0, 1024, 768}, "browser", nullptr, docs.path() + "/");
        alert->setAlpha(0.0f);
        browser->setAlpha(0.0f);
        sharedAlertPopup = alert;
        sharedFilePopup = browser;
        loads = 0;
    }
    ~PopupsRig()
    {
        sharedAlertPopup = nullptr;
        sharedFilePopup = nullptr;
        setSharedAppDelegate(previousDelegate);
    }
    // A tap in the middle of a view (window coordinates).
    void press(View* view)
    {
        const Point o = view->absoluteOrigin();
        tap(o.x + view->_frame.w / 2, o.y + view->_frame.h / 2);
    }
    void pressRow(Table* list, int row)
    {
        const Point o = list->absoluteOrigin();
        tap(o.x + 20, o.y + list->rowHeight() * (float(row) + 0.5f));
    }
    int visiblePopups() const { return int(alert->isVisible()) + int(browser->isVisible()); }
    bool exists(const std::string& relative) const
    {
        struct stat info{};
        return lstat(docs.file(relative).c_str(), &info) == 0;
    }

    RecordingShell shell;
    ShellDelegate* previousDelegate = nullptr;
    AlertPopup* alert = nullptr;
    FilePopup* browser = nullptr;
};

} // namespace

TEST(AlertPopup, ShowBringsTheRightKeyboardTitleSizeAndFocus)
{
    PopupsRig rig;
    struct Case {
        int mode;
        std::string title;
        const char* keyboard; // the shell's call, "" none
        float textBoxAlpha;
        float titleSize;
    };
    const Case cases[] = {
        {1, "MIDI CC Mapping", "numeric", 0.7f, 30.0f},
        {1, "Save Preset As?", "text", 0.7f, 30.0f},
        {0, "Delete Preset?", "", 0.0f, 30.0f},
        {0, std::string(30, 'i'), "", 0.0f, 30.0f}, // narrow letters: 30 of them fit at 30
        {0, std::string(31, 'x'), "", 0.0f, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        rig.shell.calls.clear();
        rig.shell.keyboardTarget = nullptr;
        rig.alert->setAlpha(0.0f);
        AlertPopup::show(rig.alert, c.mode, "name", c.title, "Save", nullptr);
        EXPECT_EQ(rig.shell.calls, c.keyboard[0] ? std::vector<std::string>{c.keyboard} : std::vector<std::string>{});
        if (c.keyboard[0]) {
            EXPECT_EQ(rig.shell.keyboardTarget, rig.alert->_ok); // Return acts on OK
        }
        EXPECT_EQ(rig.alert->_textBox->alpha(), c.textBoxAlpha);
        EXPECT_EQ(rig.alert->_title->_fontSize, c.titleSize);
        EXPECT_EQ(rig.alert->_title->_text, toUpperCase(c.title));
        EXPECT_EQ(rig.alert->_ok->_text, "SAVE");
        EXPECT_EQ(rig.alert->_textBox->_text, "name");
        EXPECT_EQ(rig.window->focusedView(), rig.alert->_textBox);
        EXPECT_EQ(rig.alert->_textBox->_textCursor, -1);
        // Shown (again) as the modal popup at the dimmed alpha.
        EXPECT_EQ(rig.window->modalPopup(), rig.alert);
        EXPECT_EQ(rig.alert->alpha(), 0.5f);
    }
    // OK without a callback of the caller's closes the prompt and the keyboard.
    rig.shell.calls.clear();
    rig.press(rig.alert->_ok);
    EXPECT_EQ(rig.window->modalPopup(), nullptr);
    EXPECT_FALSE(rig.alert->isVisible());
    EXPECT_EQ(rig.shell.calls.back(), "disable");
}

TEST(FilePopup, ListsProjectsAndSamplesAndSwitchesOk)
{
    PopupsRig rig;
    rig.docs.write("projects/Song B/take1.wav", "x");
    rig.docs.write("projects/Song A/take2.wav", "x");
    rig.docs.write("projects/Song A/take1.wav", "x");
    rig.docs.write("projects/Song A/song.project", "x");
    rig.docs.write("projects/Song A/a.wa", "x");
    rig.docs.write("projects/loose.wav", "x");        // no project folder
    FilePopup::show(rig.browser, 0, "", "Load Project", "Load", countLoad);
    EXPECT_EQ(rig.browser->_projects->_items, (std::vector<std::string>{"Song A", "Song B"}));
    EXPECT_EQ(FilePopup::currentProject, "Song A");
    EXPECT_EQ(rig.browser->_title->_text, "LOAD PROJECT");
    EXPECT_EQ(rig.window->modalPopup(), rig.browser);

    rig.pressRow(rig.browser->_projects, 0);
    EXPECT_EQ(rig.browser->_ok->_text, "LOAD");
    EXPECT_EQ(rig.browser->_samples->_items, (std::vector<std::string>{"take1.wav", "take2.wav"}));
    rig.pressRow(rig.browser->_samples, 1);
    EXPECT_EQ(rig.browser->_ok->_text, "AUDIOCOPY");
    EXPECT_EQ(FilePopup::currentSample, "take2.wav");
    rig.pressRow(rig.browser->_projects, 1);
    EXPECT_EQ(rig.browser->_ok->_text, "LOAD");
    EXPECT_EQ(FilePopup::currentSample, "");
    EXPECT_EQ(FilePopup::currentProject, "Song B");
    rig.press(rig.browser->_ok);
    EXPECT_EQ(loads, 1);
}

// Only a folder a load opens is offered: never a save's temporary copy, the old copy put aside
// during its swap or any other hidden folder, nor a name with spaces at an end, which a load
// would answer with "project not found!".
TEST(FilePopup, ListsOnlyTheFoldersALoadOpens)
{
    PopupsRig rig;
    rig.docs.write("projects/Song/project.config", "x");
    for (const char* unopened : {".replaced-Song", ".saving-Song", ".hidden", "Song ", " Song", "__tmp__"})
        rig.docs.write("projects/" + std::string(unopened) + "/project.config", "x");
    rig.docs.write("projects/Song/.take.wav", "x");
    rig.docs.write("projects/Song/take.wav", "x");
    FilePopup::show(rig.browser, 0, "", "Load Project", "Load", countLoad);
    EXPECT_EQ(rig.browser->_projects->_items, (std::vector<std::string>{"Song"}));
    EXPECT_EQ(FilePopup::currentProject, "Song");
    rig.pressRow(rig.browser->_projects, 0);
    EXPECT_EQ(rig.browser->_samples->_items, (std::vector<std::string>{"take.wav"}));
}

TEST(FilePopup, DeleteRemovesASampleAtOnceAndAProjectOnlyAfterConfirming)
{
    PopupsRig rig;
    rig.docs.write("projects/Song/take1.wav", "x");
    rig.docs.write("projects/Song/take2.wav", "x");
    FilePopup::show(rig.browser, 0, "", "Projects", "Load", countLoad);
    rig.pressRow(rig.browser->_projects, 0);
    rig.pressRow(rig.browser->_samples, 0);
    rig.press(rig.browser->_delete);
    EXPECT_FALSE(rig.exists("projects/Song/take1.wav"));
    EXPECT_EQ(rig.browser->_samples->_items, (std::vector<std::string>{"take2.wav"}));

    // No sample chosen: the prompt asks; CANCEL keeps the project and brings the browser back.
    rig.press(rig.browser->_delete);
    EXPECT_EQ(rig.window->modalPopup(), rig.alert);
    EXPECT_EQ(rig.alert->_title->_text, "DELETE PROJECT SONG?");
    EXPECT_EQ(rig.alert->_ok->_text, "DELETE");
    EXPECT_EQ(rig.visiblePopups(), 1);
    rig.press(rig.alert->_cancel);
    EXPECT_TRUE(rig.exists("projects/Song/take2.wav"));
    EXPECT_EQ(rig.window->modalPopup(), rig.browser);
    EXPECT_EQ(rig.visiblePopups(), 1);

    rig.press(rig.browser->_delete);
    rig.press(rig.alert->_ok);
    EXPECT_FALSE(rig.exists("projects/Song"));
    EXPECT_EQ(rig.window->modalPopup(), rig.browser);
    EXPECT_EQ(rig.visiblePopups(), 1);
    EXPECT_TRUE(rig.browser->_projects->_items.empty());
    EXPECT_EQ(FilePopup::currentProject, "");
    rig.press(rig.browser->_delete); // nothing chosen: nothing asked
    EXPECT_EQ(rig.window->modalPopup(), rig.browser);
}

// A sample chosen before the browser closed is not chosen when it opens again: DELETE then asks
// about the project shown first, and removes no file of it without asking.
TEST(FilePopup, ASampleChosenBeforeTheBrowserClosedIsNotWhatDeleteRemoves)
{
    PopupsRig rig;
    rig.docs.write("projects/Song/trk0_clip0.wav", "x");
    FilePopup::show(rig.browser, 0, "", "Projects", "Load", countLoad);
    rig.pressRow(rig.browser->_projects, 0);
    rig.pressRow(rig.browser->_samples, 0);
    ASSERT_EQ(FilePopup::currentSample, "trk0_clip0.wav");
    rig.press(rig.browser->_close);
    FilePopup::show(rig.browser, 0, "", "Projects", "Load", countLoad);
    EXPECT_EQ(FilePopup::currentSample, "");
    rig.press(rig.browser->_delete);
    EXPECT_EQ(rig.window->modalPopup(), rig.alert);
    EXPECT_EQ(rig.alert->_title->_text, "DELETE PROJECT SONG?");
    EXPECT_TRUE(rig.exists("projects/Song/trk0_clip0.wav"));
    rig.press(rig.alert->_cancel);
}

// What must go before a project (the app's hook) and cannot: the project stays, listed, and the
// alert says it was not deleted and why.
TEST(FilePopup, AProjectWhoseDeleteIsRefusedStaysAndTheAlertSaysWhy)
{
    PopupsRig rig;
    rig.docs.write("projects/Song/trk0_clip0.wav", "x");
    const WidgetHooks hooks = widgetHooks;
    widgetHooks.beforeProjectDelete = [](const std::string&, const std::string& name, std::string& why) {
        why = "something of " + name + " stays";
        return false;
    };
    FilePopup::show(rig.browser, 0, "", "Projects", "Load", countLoad);
    rig.pressRow(rig.browser->_projects, 0);
    rig.press(rig.browser->_delete);
    rig.press(rig.alert->_ok);
    widgetHooks = hooks;
    EXPECT_TRUE(rig.exists("projects/Song/trk0_clip0.wav"));
    EXPECT_EQ(rig.browser->_projects->_items, std::vector<std::string>{"Song"});
    EXPECT_EQ(rig.window->modalPopup(), rig.alert);
    EXPECT_EQ(rig.alert->_title->_text, "PROJECT NOT DELETED");
    EXPECT_EQ(rig.alert->_message->shownText(), "'Song' was not deleted: something of Song stays.");
}

TEST(FilePopup, RemovalNeverReachesOutsideTheProjectsFolder)
{
    PopupsRig rig;
    rig.docs.write("outside/keep.wav", "x");
    rig.docs.write("projects/Real/take.wav", "x");
    rig.docs.write("projects/Other/take.wav", "x");
    ASSERT_EQ(symlink(rig.docs.file("outside").c_str(), rig.docs.file("projects/Linked").c_str()), 0);
    ASSERT_EQ(symlink(rig.docs.file("outside").c_str(), rig.docs.file("projects/Real/inner").c_str()), 0);

    EXPECT_TRUE(rig.browser->deleteProject("Linked")); // the link itself goes
    EXPECT_FALSE(rig.exists("projects/Linked"));
    EXPECT_TRUE(rig.exists("outside/keep.wav"));

    EXPECT_TRUE(rig.browser->deleteProject("Real")); // a link inside is unlinked, not followed
    EXPECT_FALSE(rig.exists("projects/Real"));
    EXPECT_TRUE(rig.exists("outside/keep.wav"));

    for (const char* hostile : {"..", ".", "", "../outside", "Other/../../outside"}) {
        SCOPED_TRACE(hostile);
        EXPECT_FALSE(rig.browser->deleteProject(hostile));
    }
    EXPECT_TRUE(rig.exists("outside/keep.wav"));
    EXPECT_TRUE(rig.exists("projects/Other/take.wav"));

    // A sample of a hostile project or a hostile sample name is not removed either.
    FilePopup::currentProject = "..";
    FilePopup::currentSample = "outside";
    rig.browser->deleteSelected();
    FilePopup::currentProject = "Other";
    FilePopup::currentSample = "../../outside/keep.wav";
    rig.browser->deleteSelected();
    EXPECT_TRUE(rig.exists("outside/keep.wav"));
}

TEST(FilePopup, RateAlertOverTheBrowserLeavesOnePopupThatOkHides)
{
    PopupsRig rig;
    rig.docs.write("projects/Song/take.wav", "x");
    const float previousRate = SR;
    SR = 48000.0f;
    FilePopup::show(rig.browser, 0, "", "Projects", "Load", countLoad);
    rig.pressRow(rig.browser->_projects, 0);
    rig.pressRow(rig.browser->_samples, 0);
    rig.press(rig.browser->_ok); // AUDIOCOPY at 48 kHz
    EXPECT_EQ(rig.visiblePopups(), 1);
    EXPECT_EQ(rig.window->modalPopup(), rig.alert);
    EXPECT_EQ(rig.alert->_title->_text.substr(0, 33), "AUDIOCOPY ONLY SUPPORTS 44100 HZ.");
    for (const std::string& call : rig.shell.calls)
        EXPECT_NE(call.rfind("audiocopy", 0), 0u) << call;
    rig.press(rig.alert->_ok);
    EXPECT_EQ(rig.visiblePopups(), 0);
    EXPECT_EQ(rig.window->modalPopup(), nullptr);

    // At 44.1 kHz the sample goes to the platform's audio copy.
    SR = 44100.0f;
    FilePopup::show(rig.browser, 0, "", "Projects", "Load", countLoad);
    rig.pressRow(rig.browser->_projects, 0);
    rig.pressRow(rig.browser->_samples, 0);
    rig.press(rig.browser->_ok);
    EXPECT_EQ(rig.shell.calls.back(), "audiocopy " + rig.docs.file("projects/Song/take.wav"));
    EXPECT_EQ(rig.visiblePopups(), 0);
    SR = previousRate;
}

TEST(AlertPopup, SavePromptStandInAsksForANameAndSaysSavingIsNotThereYet)
{
    PopupsRig rig;
    askSavePresetAsNotYet("Init");
    EXPECT_EQ(rig.window->modalPopup(), rig.alert);
    EXPECT_EQ(rig.alert->_title->_text, "SAVE PRESET AS?");
    EXPECT_EQ(rig.alert->_ok->_text, "SAVE");
    EXPECT_EQ(rig.alert->_textBox->_text, "Init");
    EXPECT_EQ(rig.shell.calls, (std::vector<std::string>{"text"}));
    testing::internal::CaptureStdout();
    rig.press(rig.alert->_ok);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("saving presets is not available"), std::string::npos) << out;
    EXPECT_EQ(rig.window->modalPopup(), nullptr);
    EXPECT_FALSE(rig.alert->isVisible());
    EXPECT_EQ(rig.shell.calls.back(), "disable");
}

TEST(AlertPopup, AMessageBoxShowsItsMessageAsItIsUnderTheCapitalTitle)
{
    PopupsRig rig;
    const std::string path = "/opt/Tessaro/TessaroManual.pdf";
    AlertPopup::show(rig.alert, 0, "It is the file\n" + path, "The manual", "Ok", nullptr);
    EXPECT_EQ(rig.alert->_title->_text, "THE MANUAL");
    EXPECT_FALSE(rig.alert->_textBox->isVisible());
    EXPECT_EQ(rig.alert->_message->shownText(), "It is the file\n" + path);
    const WidgetFrame f = rig.h.frame();
    const DrawnText* drawn = f.text(path);
    ASSERT_NE(drawn, nullptr); // its own line, in its own case
    EXPECT_NE(f.text("It is the file"), nullptr);
    // Inside the panel, between the title and the buttons.
    const Point panel = rig.alert->_panel->absoluteOrigin();
    EXPECT_GT(drawn->point.y, panel.y + AlertPopup::kMessageFrame.y);
    EXPECT_LT(drawn->point.y, panel.y + AlertPopup::kMessageFrame.y + AlertPopup::kMessageFrame.h);

    // A prompt has no message: its line is empty until the box is full.
    AlertPopup::show(rig.alert, 1, "name", "Save Preset As?", "Save", nullptr);
    EXPECT_EQ(rig.alert->_message->shownText(), "");
    EXPECT_EQ(rig.h.frame().text(path), nullptr);
}

// A message is drawn as UTF-8 text with every byte it holds: a folder named in UTF-8 with its
// letters, a control byte or a file's stray byte as the font's hex box, none left out.
TEST(AlertPopup, EveryByteOfAMessageIsDrawnAndNoneIsLeftOut)
{
    PopupsRig rig;
    // The length is given: the message holds a zero byte.
    const char bytes[] = "near '\x01' and '\0' in Kl\xC3\xA4nge \xFF";
    const std::string line(bytes, sizeof bytes - 1);
    AlertPopup::show(rig.alert, 0, line + "\nline two", "Preset not loaded", "OK", nullptr);
    const WidgetFrame f = rig.h.frame();
    EXPECT_NE(f.text(line), nullptr);
    EXPECT_NE(f.text("line two"), nullptr); // a line break stays a break
}

TEST(AlertPopup, TypingStopsVisiblyWhenTheNameFillsTheBox)
{
    PopupsRig rig;
    AlertPopup::show(rig.alert, 1, "", "Save Preset As?", "Save", nullptr);
    for (int i = 0; i < SimpleTextBox::kMaxLength + 10; ++i)
        appKeyPressed('W');
    WidgetFrame f = rig.h.frame();
    const std::string typed = rig.alert->_textBox->_text;
    EXPECT_LE(typed.size(), std::size_t(SimpleTextBox::kMaxLength));
    EXPECT_GT(typed.size(), 0u);
    EXPECT_EQ(typed, std::string(typed.size(), 'W'));
    // The refusal shows: the text in red, and the line under the box says why.
    EXPECT_TRUE(rig.alert->_textBox->showsFull());
    EXPECT_EQ(rig.alert->_message->shownText(), AlertMessage::kBoxFullText);
    ASSERT_NE(f.text(AlertMessage::kBoxFullText), nullptr);
    const DrawnText* name = f.text(typed);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(name->state.r, 0.5f);
    EXPECT_LT(name->state.g, 0.2f);
    // Deleting a character and typing one more that fits is quiet again once the note is over.
    for (int i = 0; i < SimpleTextBox::kFullFrames; ++i)
        f = rig.h.frame();
    EXPECT_FALSE(rig.alert->_textBox->showsFull());
    EXPECT_EQ(f.text(AlertMessage::kBoxFullText), nullptr);
    appKeyPressed(-1);
    appKeyPressed('W');
    f = rig.h.frame();
    EXPECT_EQ(rig.alert->_textBox->_text, typed);
    EXPECT_FALSE(rig.alert->_textBox->showsFull());
    // A proposed name given by code that is too long is cut, and says so as well.
    AlertPopup::show(rig.alert, 1, std::string(SimpleTextBox::kMaxLength + 30, 'x'), "Save Preset As?", "Save",
                     nullptr);
    EXPECT_FALSE(rig.alert->_textBox->showsFull());
    if (rig.hasFont()) {
        f = rig.h.frame();
        EXPECT_TRUE(rig.alert->_textBox->showsFull());
        EXPECT_NE(f.text(AlertMessage::kBoxFullText), nullptr);
    }
}

TEST(AlertMessage, LinesBreakAtSlashesAndSpacesAndTheLargestSizeThatFitsIsTaken)
{
    // Every character is as wide as half the font size.
    const TextWidthAt width = [](int size, const std::string& s) { return float(s.size()) * float(size) * 0.5f; };
    struct Case {
        const char* what;
        std::string text;
        float w, h;
        int size;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one short line", "A name cannot be empty.", 392, 60, 20, {"A name cannot be empty."}},
        {"a line break kept", "It is the file\n/a/b.pdf", 392, 60, 20, {"It is the file", "/a/b.pdf"}},
        // Four lines at 20 (10 characters a line) do not fit in 60 points; three at 15 do.
        {"a path breaks after a slash", "/tmp/folder/TessaroManual.pdf", 100, 60, 15,
         {"/tmp/folder/", "TessaroManual", ".pdf"}},
        {"words break at spaces", "one two three four", 80, 100, 20, {"one two", "three", "four"}},
        {"too many lines at 20 take 15", "one two three four", 80, 60, 15, {"one two", "three four"}},
        {"an empty line between", "a\n\nb", 392, 100, 20, {"a", "", "b"}},
        // Ten bytes a line: a break inside a word falls between whole two-byte letters.
        {"a word of two-byte letters", "a\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", 100, 100, 20,
         {"a\xC3\x84\xC3\x84\xC3\x84\xC3\x84", "\xC3\x84\xC3\x84\xC3\x84\xC3\x84"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MessageLayout layout = layoutMessage(c.text, c.w, c.h, width);
        EXPECT_EQ(layout.fontSize, c.size);
        EXPECT_EQ(layout.lines, c.lines);
    }
}

TEST(AlertMessage, AShortenedPathKeepsItsStartAndItsEnd)
{
    // Every character is as wide as half the font size: at size 10, 5 points a character.
    const TextWidthAt width = [](int size, const std::string& s) { return float(s.size()) * float(size) * 0.5f; };
    const std::string path = "/home/musician/.local/share/tessaro/.data";
    EXPECT_EQ(shortenMiddle(path, 1000.0f, 10, width), path); // fits: as it is
    for (float maxWidth : {150.0f, 100.0f, 40.0f, 25.0f}) {
        SCOPED_TRACE(maxWidth);
        const std::string s = shortenMiddle(path, maxWidth, 10, width);
        EXPECT_LE(width(10, s), maxWidth) << s;
        const std::size_t dots = s.find(kEllipsis);
        ASSERT_NE(dots, std::string::npos) << s;
        const std::string head = s.substr(0, dots);
        const std::string tail = s.substr(dots + std::string(kEllipsis).size());
        EXPECT_FALSE(head.empty());
        EXPECT_FALSE(tail.empty());
        EXPECT_EQ(path.compare(0, head.size(), head), 0) << s;
        EXPECT_EQ(path.compare(path.size() - tail.size(), tail.size(), tail), 0) << s;
        EXPECT_GE(tail.size(), head.size()) << s; // the end, where the name is, gets the extra character
    }
    // Whole UTF-8 characters only: a two-byte letter at the cut stays whole or goes whole.
    const std::string accented = "/home/m\xC3\xBCller/\xC3\xA9t\xC3\xA9/\xC3\xA9t\xC3\xA9/.data";
    for (float maxWidth : {60.0f, 70.0f, 80.0f}) {
        const std::string s = shortenMiddle(accented, maxWidth, 10, width);
        const std::size_t dots = s.find(kEllipsis);
        ASSERT_NE(dots, std::string::npos) << s;
        const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
        EXPECT_FALSE(continuation(s[dots + 3])) << s;
        EXPECT_FALSE(dots > 0 && (static_cast<unsigned char>(s[dots - 1]) & 0xE0) == 0xC0) << s;
    }
}

TEST(AlertMessage, TextTooTallAtEverySizeShortensItsPathsThenLeavesLinesOutButNeverLeavesTheFrame)
{
    const TextWidthAt width = [](int size, const std::string& s) { return float(s.size()) * float(size) * 0.5f; };
    const std::string kept = "/home/musician/.local/share/tessaro/documents/.data";
    struct Case {
        const char* what;
        std::string text;
        float w, h;
        bool pathShortened; // the path shows with its middle left out
        bool cut;           // lines are left out after a closing "..."
    };
    const Case cases[] = {
        {"fits at 12 as it is", "Kept: " + kept, 200, 60, false, false},
        {"fits once the path is short", "Kept: '" + kept + "' and more.", 200, 30, true, false},
        {"too much even then", std::string(400, 'x'), 200, 30, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MessageLayout layout = layoutMessage(c.text, c.w, c.h, width);
        EXPECT_LE(float(layout.lines.size()) * messageLinePitch(layout.fontSize), c.h);
        std::string joined;
        for (const std::string& line : layout.lines) {
            EXPECT_LE(width(layout.fontSize, line), c.w) << line;
            joined += line;
        }
        if (c.pathShortened) {
            EXPECT_EQ(joined.find(kept), std::string::npos) << joined;
            EXPECT_EQ(joined.rfind("Kept: '/home", 0), 0u) << joined;
            EXPECT_NE(joined.find("/.data' and more."), std::string::npos) << joined;
        }
        const std::string& last = layout.lines.back();
        const bool endsCut = last.size() >= 3 && last.compare(last.size() - 3, 3, kEllipsis) == 0;
        EXPECT_EQ(endsCut, c.cut) << last;
        if (!c.pathShortened && !c.cut) {
            EXPECT_EQ(joined, c.text);
        }
    }
}

namespace {

// The shared alert at one screen, the way the main page makes it, with the UI font.
struct ScreenAlertRig {
    ScreenAlertRig(int width, int height)
        : h(width, height)
    {
        hasFont = h.loadFont();
        Layout::init(width == 1366 ? 0 : 1);
        alert = h.add<AlertPopup>(ViewRect{0, 0, float(width), float(height)}, "alert");
        alert->setAlpha(0.0f);
        sharedAlertPopup = alert;
    }
    ~ScreenAlertRig()
    {
        sharedAlertPopup = nullptr;
        Layout::init(1);
    }
    WidgetHarness h;
    AlertPopup* alert = nullptr;
    bool hasFont = false;
};

} // namespace

TEST(AlertPopup, LongNoticesAndReasonsStayInsideTheAlertAtBothScreens)
{
    const std::string docs = "/home/a-musician-with-a-long-name/.local/share/tessaro-documents-of-the-studio";
    const std::string notice =
        "Your files in '" + docs + "/.data' were kept where they are and not moved, because '" + docs +
        "/.data/notes-from-the-old-version' has no place in the new layout. Tessaro tries again at the next start.\n"
        "Your files in '" + docs + "/samples' were kept where they are and not moved, because '" + docs +
        "/samples/pads/linked.wav' is a link, which is not copied. Tessaro tries again at the next start.";
    struct Case {
        const char* what;
        std::string title, message;
        std::string lastWords; // drawn whole on the last line
    };
    const Case cases[] = {
        {"the kept-files notice", "Older files kept", notice, "Tessaro tries again at the next start."},
        {"a notice given as the title", notice.substr(0, notice.find('\n')), "",
         "Tessaro tries again at the next start."},
        {"a project with a long name", "Delete project " + std::string(70, 'p') + "?", "", "?"},
        {"the manual's path", "The manual",
         "It cannot be opened here. It is the file\n/opt/" + std::string(60, 'd') + "/TessaroManual.pdf",
         "TessaroManual.pdf"},
        {"an import that failed", "Sorry, this media could not be imported.",
         std::string(80, 's') + ".flac: the file ends in the middle of its header, so it cannot be read",
         "cannot be read"},
        {"a three-line title",
         "Bluetooth MIDI devices are paired\nin the system's Bluetooth settings;\nthey then appear in the port lists.", "",
         ""},
        {"a preset name refused", "Preset not saved", "A name cannot hold \"/\": it would name a folder.",
         "folder."},
    };
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1366, 1024}}) {
        ScreenAlertRig rig(width, height);
        if (!rig.hasFont)
            GTEST_SKIP() << "no UI typeface installed";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ": " + c.what);
            ASSERT_TRUE(showInSharedAlert(c.title, c.message, nullptr));
            WidgetFrame f = rig.h.frame();
            f = rig.h.frame(); // the grown panel's picture is in place
            const Point o = rig.alert->_panel->absoluteOrigin();
            const ViewRect& panel = rig.alert->_panel->_frame;
            const float buttonsTop = o.y + rig.alert->_ok->_frame.y;
            // Every glyph (the small pictures without a name) lies inside the panel.
            int glyphs = 0;
            for (const DrawnPicture& p : f.pictures) {
                if (!p.name.empty() || p.w >= 40.0f || p.h >= 40.0f)
                    continue;
                ++glyphs;
                EXPECT_GE(p.x, o.x) << p.x << "," << p.y;
                EXPECT_LE(p.x + p.w, o.x + panel.w) << p.x << "," << p.y;
                EXPECT_GE(p.y, o.y) << p.x << "," << p.y;
                EXPECT_LE(p.y + p.h, o.y + panel.h) << p.x << "," << p.y;
            }
            EXPECT_GT(glyphs, 20);
            // The message's lines are whole and lie between the panel's top and the buttons.
            const std::string shown = rig.alert->_message->shownText();
            const float pitch = messageLinePitch(kSmallestMessageSize);
            const DrawnText* last = nullptr;
            for (const DrawnText& t : f.texts) {
                if (t.text.empty() || shown.find(t.text) == std::string::npos || t.centre)
                    continue;
                EXPECT_GT(t.point.y - pitch * 0.75f, o.y) << t.text;
                EXPECT_LT(t.point.y, buttonsTop) << t.text;
                last = &t;
            }
            if (!c.lastWords.empty()) {
                ASSERT_NE(last, nullptr);
                const std::string& line = last->text;
                EXPECT_TRUE(line.size() >= c.lastWords.size() &&
                            line.compare(line.size() - c.lastWords.size(), c.lastWords.size(), c.lastWords) == 0)
                    << line;
            }
            // The title stays a short line in capitals; a title that cannot be one is read on
            // the message line, in its own case.
            const std::string& title = rig.alert->_title->_text;
            EXPECT_TRUE(title.empty() || alertTitleFits(title, int(rig.alert->_title->_fontSize))) << title;
            if (title.empty()) {
                EXPECT_EQ(shown.rfind(c.title, 0), 0u) << shown;
            } else {
                EXPECT_EQ(title, toUpperCase(c.title));
            }
        }
        // The next short alert takes the panel back to its home size.
        showInSharedAlert("Nothing to paste", "", nullptr);
        EXPECT_EQ(rig.alert->_panel->_frame.h, rig.alert->_panelHome.h);
        EXPECT_EQ(rig.alert->_ok->_frame.y, AlertPopup::kOkFrame.y);
    }
}
