// Shared widget pictures loaded from the built bundle on both screen classes, the note-length
// caption tables, and the Return key of the text field.
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/Image.h"
#include "gfx/ResourcePath.h"
#include "ui/LabelTables.h"
#include "ui/TextFieldReturn.h"
#include "ui/WidgetImages.h"
#include "util/FileSystem.h"

namespace {

// Both tables are compared as whole vectors, so order and count matter: 22 sync captions and 7
// delay captions, the delay list skipping 7.
TEST(LabelTables, CaptionsAreTheSyncAndDelaySteps)
{
    // Built from a pointer and a count, so kNumSyncLabels must match the array's length.
    const std::vector<std::string> sync(syncLabels, syncLabels + kNumSyncLabels);
    EXPECT_EQ(sync, (std::vector<std::string>{"1/64", "1/48", "1/32", "1/24", "1/16", "1/12", "1/8", "1/6",
                                              "3/16", "1/4", "5/16", "1/3", "3/8", "1/2", "3/4", "1", "1.5",
                                              "2", "3", "4", "6", "8"}));
    const std::vector<std::string> delay(delayLabels, delayLabels + kNumDelayLabels);
    EXPECT_EQ(delay, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "8"}));
}

// Loads the pictures into a clean set and puts the program's state back afterwards.
class WidgetImagesLoad : public ::testing::TestWithParam<int> {
protected:
    // The whole case is skipped when the built bundle has no dial picture. Otherwise the global
    // image set and both dot pictures are saved, then the set is emptied so every pointer checked
    // below comes from this load.
    void SetUp() override
    {
        if (!pathIsFile(gfxBundlePath(loosePicturePath("graphics/Dial/Dial0115.png"))))
            GTEST_SKIP() << "the bundle lacks the dial pictures";
        saved = widgetImages;
        savedDot = dotImage;
        savedDotPath = dotPathImage;
        widgetImages = WidgetImages();
    }
    // Puts the saved set and both dot pictures back, so later tests see the program's own images.
    void TearDown() override
    {
        widgetImages = saved;
        dotImage = savedDot;
        dotPathImage = savedDotPath;
    }
    WidgetImages saved;
    Image* savedDot = nullptr;
    Image* savedDotPath = nullptr;
};

TEST_P(WidgetImagesLoad, EveryPictureLoadsAndTheZoomPicturesOnlyOnTheLargeScreen)
{
    // 0 is the screen class that gets the envelope zoom pictures and 1 the one that does not, as
    // the loop at the end checks.
    const int deviceClass = GetParam();
    WidgetHarness h; // a recorded GL layer for the textures
    loadWidgetImages(deviceClass);
    const WidgetImages& w = widgetImages;

    ASSERT_NE(dotImage, nullptr);
    ASSERT_NE(dotPathImage, nullptr);
    EXPECT_NE(dotImage, dotPathImage);
    // The 12 single pictures are the red and green sets of four, the black button pair and the two
    // filter switch sides.
    std::vector<const Image*> always = {w.blackButtonIn, w.blackButtonOut, w.red.pressedOn, w.red.pressedOff,
                                        w.red.on, w.red.off, w.green.pressedOn, w.green.pressedOff,
                                        w.green.on, w.green.off, w.filterSwitchRight, w.filterSwitchLeft};
    always.insert(always.end(), std::begin(w.envelopeTitles), std::end(w.envelopeTitles));
    always.insert(always.end(), std::begin(w.dial), std::end(w.dial));
    always.insert(always.end(), std::begin(w.softDial), std::end(w.softDial));
    // 12 single pictures, 3 envelope titles, 116 dial frames and 90 soft-dial frames: 221
    // pointers, each of which must be loaded with a positive width.
    EXPECT_EQ(always.size(), 12u + 3u + 116u + 90u);
    for (std::size_t i = 0; i < always.size(); ++i) {
        ASSERT_NE(always[i], nullptr) << "picture " << i;
        EXPECT_GT(always[i]->width(), 0) << "picture " << i;
    }
    // The pressed and the normal picture of a set are different pictures of one size.
    EXPECT_NE(w.red.on, w.green.on);
    EXPECT_EQ(w.red.pressedOn->width(), w.red.off->width());
    // Index 115 is the last dial frame, so the first and last frames must match in width.
    EXPECT_EQ(w.dial[0]->width(), w.dial[115]->width());

    // Every zoom slot must be loaded on class 0 and stay null on class 1.
    for (const Image* zoom : w.envelopeZoom) {
        if (deviceClass == 0) {
            ASSERT_NE(zoom, nullptr);
            EXPECT_GT(zoom->width(), 0);
        } else {
            EXPECT_EQ(zoom, nullptr);
        }
    }
}

// Each test of the suite runs twice, once per screen class.
INSTANTIATE_TEST_SUITE_P(BothScreens, WidgetImagesLoad, ::testing::Values(0, 1));

// Globals so the capture-less callback can write them. returnArg starts as "unset", so a later
// empty string proves the callback wrote it.
int returnCalls = 0;
std::string returnArg = "unset";

// A null view and a view without a callback are both ignored without a call. A view with one gets
// a single call with an empty string.
TEST(TextFieldReturn, CallsTheViewsCallbackOnlyWhenThereIsOne)
{
    View plain({0, 0, 10, 10});
    View ok({0, 0, 10, 10});
    ok._callback = [](View*, const std::string& arg) {
        ++returnCalls;
        returnArg = arg;
    };
    onTextFieldReturn(nullptr);
    onTextFieldReturn(&plain);
    EXPECT_EQ(returnCalls, 0);
    onTextFieldReturn(&ok);
    EXPECT_EQ(returnCalls, 1);
    EXPECT_EQ(returnArg, "");
}

} // namespace
