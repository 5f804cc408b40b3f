// The four-track page's rows on both screens, and its status line while a take grows: the
// recording time in seconds, then in minutes, hidden for 120 frames by a status message; a
// failure stays until it has been read and the musician acts on the page.
#include "FourTrackFixture.h"

#include "fourtrack/ClipRecorder.h"
#include "fourtrack/FourTrackPage.h"
#include "gfx/Layout.h"
#include "support/SmallDisk.h"
#include "support/WidgetHarness.h"
#include "util/OptionalLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <thread>
#include <vector>

namespace {

struct Row {
    float y, h;
};
struct ScreenRows {
    int deviceClass;
    float pageW, pageH;  // the page's frame on that screen
    Row rows[4];
    const char* background;  // the page's picture on that screen
};

void PrintTo(const ScreenRows& s, std::ostream* os) { *os << "device class " << s.deviceClass; }

class FourTrackRows : public testing::TestWithParam<ScreenRows> {};

}  // namespace

// Track i sits at (0, H - below - (4 - i) x pitch, W, height): below 77, pitch 94, height 93 on
// the large screen; 63, 67 and 65 on the small one.
TEST_P(FourTrackRows, RowsSitWhereTheScreenPutsThem)
{
    const ScreenRows& s = GetParam();
    if (!Layout::instance())
        Layout::init(s.deviceClass);
    if (Layout::instance()->deviceClass() != s.deviceClass)
        GTEST_SKIP() << "an earlier test in this process fixed the other screen";
    LayoutRect r;
    ASSERT_TRUE(layoutTableRect(s.deviceClass, 133, r));
    ASSERT_EQ(r.width, s.pageW);
    ASSERT_EQ(r.height, s.pageH);

    // The harness (and the page in it) goes before what the page uses.
    TempDir dir;
    Mutex lock;
    CountIn countIn;
    WidgetHarness h;
    View* tab = h.window().addChild(new View(ViewRect{0, 0, 1366, 1024}));
    FourTrack* page = buildFourTrackPage(tab, dir.path() + "/", &lock, &countIn);
    page->showAlert = nullptr;
    h.frame();  // the page builds itself
    ASSERT_EQ(tab->_children.size(), 2u);
    EXPECT_EQ(tab->_children[0]->_imagePath, s.background);
    for (int i = 0; i < FourTrack::kNumTracks; ++i) {
        SCOPED_TRACE(i);
        const ViewRect& f = page->tracks[i]->_frame;
        EXPECT_EQ(f.x, 0.0f);
        EXPECT_EQ(f.y, s.rows[i].y);
        EXPECT_EQ(f.w, s.pageW);
        EXPECT_EQ(f.h, s.rows[i].h);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FourTrackRows,
                         testing::Values(ScreenRows{0, 810, 494, {{41, 93}, {135, 93}, {229, 93}, {323, 93}},
                                                    "graphics/UI/4Track/Pro_4TrackBackground.png"},
                                         ScreenRows{1, 628, 361, {{30, 65}, {97, 65}, {164, 65}, {231, 65}},
                                                    "graphics/UI/4Track/4TrackBackground.png"}),
                         [](const testing::TestParamInfo<ScreenRows>& info) {
                             return info.param.deviceClass == 0 ? std::string("Large") : std::string("Small");
                         });

TEST(FourTrackStatusLine, RecordingTimeInSecondsThenMinutesHiddenByAStatusFor120Frames)
{
    if (!Layout::instance())
        Layout::init(1);
    resetAudioRatesToDefaults();
    TempDir dir;
    Mutex lock;
    CountIn countIn;
    ClipRecorder recorder;
    WidgetHarness h;
    ClipRecorder* const before = mainClipRecorder;
    mainClipRecorder = &recorder;
    auto* page = h.add<FourTrack>(ViewRect{38.0f, 40.0f, 628.0f, 361.0f}, "", nullptr, dir.path() + "/", &lock,
                                  &countIn);
    page->setTempo(120.0f);
    page->showAlert = nullptr;
    h.frame();

    // Record on track 1 without count-in beats: the take starts at once.
    page->armedTrack.store(0);
    countIn.beatsBeforeStart = 0;
    page->onRecord();
    ASSERT_EQ(page->state.load(), Recording);
    const int second = int(SR);
    const std::vector<float> silence(size_t(second) * 2, 0.0f);
    // The engine hands the take a second at a time; the writer catches up before the frame.
    int64_t pushed = 0;
    auto recordUntil = [&](int seconds) {
        while (recorder.samplesWritten() < int64_t(seconds) * second * 2) {
            {
                OptionalLock l(&lock);
                page->recordBlock(silence.data(), second);
            }
            pushed += int64_t(second) * 2;
            while (recorder.samplesWritten() < pushed && !recorder.failed())
                std::this_thread::yield();
            ASSERT_FALSE(recorder.failed());
        }
    };

    struct Step {
        int seconds;
        const char* line;
    };
    for (const Step& step : {Step{30, "recording: 30.00 sec"}, Step{90, "recording: 1.50 min"}}) {
        recordUntil(step.seconds);
        const WidgetFrame f = h.frame();
        EXPECT_NE(f.text(step.line), nullptr) << step.line;
    }

    // A message takes the line for 120 frames; then the recording time is back.
    page->setStatus("project successfully saved!");
    for (int frame = 0; frame <= 120; ++frame) {
        const WidgetFrame f = h.frame();
        const bool message = frame < 120;
        ASSERT_EQ(f.text("project successfully saved!") != nullptr, message) << frame;
        ASSERT_EQ(f.text("recording: 1.50 min") != nullptr, !message) << frame;
    }
    page->stop();
    mainClipRecorder = before;
}

namespace {

// A page in the harness with the app's clip recorder, as a musician meets it.
struct StatusPage {
    StatusPage()
    {
        if (!Layout::instance())
            Layout::init(1);
        resetAudioRatesToDefaults();
        before = mainClipRecorder;
        mainClipRecorder = &recorder;
        page = h.add<FourTrack>(ViewRect{38.0f, 40.0f, 628.0f, 361.0f}, "", nullptr, dir.path() + "/", &lock,
                                &countIn);
        page->setTempo(120.0f);
        page->showAlert = nullptr;
        h.frame();  // the page builds itself
    }
    ~StatusPage()
    {
        page->stop();
        mainClipRecorder = before;
    }
    // A tap on one of the transport buttons, as the finger gives it.
    void press(TransportButton b)
    {
        const View* button = page->buttons[b];
        const Point o = button->absoluteOrigin();
        h.tap({o.x + button->_frame.w / 2.0f, o.y + button->_frame.h / 2.0f});
    }
    bool shows(const std::string& text)
    {
        const WidgetFrame f = h.frame();
        return f.text(text) != nullptr;
    }

    TempDir dir;
    Mutex lock;
    CountIn countIn;
    ClipRecorder recorder;
    ClipRecorder* before = nullptr;
    WidgetHarness h;
    FourTrack* page = nullptr;
};

}  // namespace

// Record on a disk that refuses the take: the line says why, and the message is still there
// when a count-in would have ended (16 beats at 60 BPM) and after, until the musician next
// touches the page. A touch before the message could be read does not take it
// away early; an ordinary message keeps its 120 frames.
TEST(FourTrackStatusLine, AFailedRecordStaysUntilReadAndTheNextTouchOnThePage)
{
    StatusPage s;
    FourTrack& page = *s.page;
    SmallDisk disk(page.workingFolder(), 256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason();
    std::string why;
    ASSERT_TRUE(disk.makeReadOnly(why)) << why;
    page.setTempo(60.0f);
    s.countIn.applyTempo(60.0f);
    page.countInSelector->setValue(3.0f);  // "16"
    ASSERT_EQ(page.countInLength(), 16);
    page.armedTrack.store(0);

    s.press(kRecordButton);
    const std::string failure = "recording failed: " + std::string(std::strerror(EROFS));
    ASSERT_EQ(page.statusText, failure);
    EXPECT_NE(page.state.load(), RecordRequested);  // no count-in for a take that has no file
    EXPECT_FALSE(page.isLit(kRecordButton));
    const int readingFrames = FourTrack::failureStatusFrames(failure);
    EXPECT_GE(readingFrames, FourTrack::kFailureNoticeFrames + 5 * int(failure.size()));
    // 16 beats at 60 BPM: 16 s, 960 frames at 60 frames a second; and a second more.
    const int countInFrames = 16 * 60;
    for (int frame = 0; frame < countInFrames + 60; ++frame)
        ASSERT_TRUE(s.shows(failure)) << frame;

    // The next touch on the page (Stop, with nothing running) lets it go.
    s.press(kStopButton);
    EXPECT_FALSE(s.shows(failure));
    EXPECT_FALSE(page.statusHeld());

    // Record again at once, and another touch a moment later: the message stays its reading
    // time all the same, then goes.
    s.press(kRecordButton);
    ASSERT_EQ(page.statusText, failure);
    for (int frame = 0; frame < readingFrames; ++frame) {
        if (frame == 10)
            s.press(kStopButton);
        ASSERT_TRUE(s.shows(failure)) << frame;
    }
    EXPECT_FALSE(s.shows(failure));

    // A later message takes the line at once, for its own 120 frames.
    s.press(kRecordButton);
    page.setStatus("follow song cursor on");
    for (int frame = 0; frame < FourTrack::kStatusFrames; ++frame) {
        const WidgetFrame f = s.h.frame();
        ASSERT_NE(f.text("follow song cursor on"), nullptr) << frame;
        ASSERT_EQ(f.text(failure), nullptr) << frame;
    }
    EXPECT_FALSE(s.shows("follow song cursor on"));
}
