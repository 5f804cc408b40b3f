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
        {0, std::string(30, 'x'), "", 0.0f, 30.0f},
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

// A save's temporary copy, the old copy put aside during its swap, or any other hidden folder
// is never offered: only the project's own name is.
TEST(FilePopup, NeverListsANameThatStartsWithADot)
{
    PopupsRig rig;
    rig.docs.write("projects/Song/project.config", "x");
    rig.docs.write("projects/.replaced-Song/project.config", "x");
    rig.docs.write("projects/.saving-Song/project.config", "x");
    rig.docs.write("projects/.hidden/project.config", "x");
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MessageLayout layout = layoutMessage(c.text, c.w, c.h, width);
        EXPECT_EQ(layout.fontSize, c.size);
        EXPECT_EQ(layout.lines, c.lines);
    }
}
