// The key-range slider "scl:bot": handle picking and dragging, dragging the whole range against
// the ends of the list, tap paging, drawing, and the one range writer both widgets share.
#include "KeyboardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using keyboardtest::kRangeFrame;

class KeyRange : public keyboardtest::KeyboardFixture {
protected:
    // Window point at local x of the slider.
    static Point at(float x) { return {kRangeFrame.x + x, kRangeFrame.y + 15.0f}; }
    // Pitches of a begin and of moves and ends (K = the key count).
    float beginPitch() const { return (kRangeFrame.w - 22.0f - 6.0f) / float(range->_keyCount - 1); }
    float movePitch() const { return (kRangeFrame.w - 22.0f - 12.0f) / float(range->_keyCount - 1); }
    // Local x of the first (0) or end (1) handle as a begin sees it.
    float handleX(int which) const
    {
        return beginPitch() * float(which == 0 ? range->_firstKey : range->_endKey) + 11.0f;
    }

    void expectRange(int first, int end)
    {
        EXPECT_EQ(range->_firstKey, first);
        EXPECT_EQ(range->_endKey, end);
        EXPECT_EQ(kb->_firstKey, first); // every change reaches the keyboard
        EXPECT_EQ(kb->_endKey, end);
    }
};

TEST_F(KeyRange, SetKeyRangeKeepsFiveShownKeysInsideTheList)
{
    struct Case {
        int first, end;
        int wantFirst, wantEnd;
        bool valid;
    };
    const Case cases[] = {
        {27, 45, 27, 45, true}, {0, 4, 0, 4, true},    {67, 71, 67, 71, true}, {-1, -1, 0, 4, false},
        {5, 5, 1, 5, false},    {0, 80, 0, 71, false}, {70, 71, 67, 71, false}, {68, 72, 67, 71, false},
        {3, 6, 2, 6, false},    {-9, 30, 0, 30, false}, {100, 200, 67, 71, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.end);
        EXPECT_EQ(kb->setKeyRange(c.first, c.end), c.valid);
        expectRange(c.wantFirst, c.wantEnd);
        EXPECT_TRUE(std::isfinite(kb->keyPitch()));
    }
    // A one-note scale lists 6 keys.
    onlyPitchClasses({0});
    EXPECT_FALSE(kb->setKeyRange(0, 72));
    expectRange(0, 5);
    EXPECT_FALSE(kb->setKeyRange(3, 5));
    expectRange(1, 5);
    EXPECT_EQ(range->_keyCount, 6);
}

TEST_F(KeyRange, ARangeDraggedFastAgainstEitherEndKeepsFourKeys)
{
    // Right: from 27..31 of 72 keys, one move of 43 keys.
    kb->setKeyRange(27, 31);
    h.begin(at(20.0f)); // beside the range: the range as a whole
    EXPECT_EQ(range->_draggedHandle, -1);
    h.move(at(20.0f + 43.0f * movePitch() + 0.5f));
    h.end(at(20.0f + 43.0f * movePitch() + 0.5f));
    expectRange(67, 71);

    // Left: a 4-key range moved fast past the left end.
    kb->setKeyRange(3, 7);
    h.begin(at(500.0f));
    EXPECT_EQ(range->_draggedHandle, -1);
    h.move(at(500.0f - 43.0f * movePitch() - 0.5f));
    h.end(at(500.0f - 43.0f * movePitch() - 0.5f));
    expectRange(0, 4);

    // The keyboard still has a sound geometry.
    EXPECT_TRUE(std::isfinite(kb->keyPitch()));
    EXPECT_GT(kb->keyPitch(), 0.0f);
}

TEST_F(KeyRange, DraggingHandles)
{
    struct Case {
        const char* what;
        int first, end; // at the start
        int handle;
        float toX;      // local x the finger is moved to
        int wantFirst, wantEnd;
    };
    // The keyboard allows trunc(895 / 16.9) = 52 keys.
    const Case cases[] = {
        {"end handle past the first: four keys", 27, 45, 1, 0.0f, 27, 31},
        {"end handle to the right: no narrower than the minimum", 0, 20, 1, 583.0f, 0, 52},
        {"end handle to the right: the list's end", 40, 60, 1, 583.0f, 40, 71},
        {"first handle past the end: four keys", 27, 45, 0, 583.0f, 41, 45},
        {"first handle to the left: no narrower than the minimum", 60, 71, 0, 0.0f, 19, 71},
        {"first handle to the left: the list's start", 10, 30, 0, 0.0f, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kb->setKeyRange(c.first, c.end);
        h.begin(at(handleX(c.handle)));
        EXPECT_EQ(range->_draggedHandle, c.handle);
        h.move(at(c.toX));
        h.end(at(c.toX));
        expectRange(c.wantFirst, c.wantEnd);
    }
}

TEST_F(KeyRange, SmallMovesAddUp)
{
    h.begin(at(20.0f));
    for (int i = 1; i <= 10; ++i)
        h.move(at(20.0f + float(i) * 0.5f * movePitch()));
    h.end(at(20.0f + 5.0f * movePitch()));
    expectRange(32, 50);
}

TEST_F(KeyRange, TapsBesideTheRangePageByTheScale)
{
    // Every note listed: a tap beside the range does not page.
    h.tap(at(575.0f));
    h.tap(at(5.0f));
    expectRange(27, 45);

    onlyPitchClasses({0, 2, 4, 5, 7, 9, 11}); // 42 keys, range 12..30
    expectRange(12, 30);
    const float between = handleX(0) + 0.5f * (handleX(1) - handleX(0));
    h.tap(at(between));
    expectRange(12, 30);

    struct Step {
        float x;
        int first, end;
    };
    const Step steps[] = {
        {575.0f, 19, 37}, // one octave up
        {575.0f, 23, 41}, // stops at the end of the list
        {575.0f, 23, 41},
        {5.0f, 16, 34},   // down
        {5.0f, 9, 27},
        {5.0f, 2, 20},
        {5.0f, 0, 18},    // stops at the start
    };
    for (const Step& s : steps) {
        h.tap(at(s.x));
        expectRange(s.first, s.end);
    }
}

TEST_F(KeyRange, ADragIsNotATap)
{
    onlyPitchClasses({0, 2, 4, 5, 7, 9, 11});
    h.begin(at(575.0f));
    h.move(at(575.0f - 2.0f * movePitch() - 0.5f));
    h.end(at(575.0f - 2.0f * movePitch() - 0.5f));
    expectRange(10, 28);
}

TEST_F(KeyRange, DrawsTheFillBetweenTheHandles)
{
    kb->setKeyRange(10, 40);
    range->_handle = h.picture("wideHandle", 30, 26);
    const WidgetFrame f = h.frame();
    EXPECT_FLOAT_EQ(range->_handleWidth, 30.0f);
    const float pd = (583.0f - 30.0f) / 71.0f;
    const auto handles = f.picturesNamed("wideHandle");
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_NEAR(handles[0].x, kRangeFrame.x + pd * 10.0f, 1e-3f);
    EXPECT_NEAR(handles[1].x, kRangeFrame.x + pd * 40.0f, 1e-3f);
    EXPECT_NEAR(handles[0].y, kRangeFrame.y + 3.0f, 1e-3f);
    auto it = std::find_if(f.pictures.begin(), f.pictures.end(), [](const DrawnPicture& p) { return p.y == 528.0f; });
    ASSERT_NE(it, f.pictures.end());
    EXPECT_NEAR(it->x, kRangeFrame.x + 15.0f + pd * 10.0f, 1e-3f);
    EXPECT_NEAR(it->w, 30.0f * pd, 1e-3f);
    EXPECT_NEAR(it->h, 15.0f, 1e-3f);
}

TEST_F(KeyRange, FitShortensARangeTooNarrowForItsKeys)
{
    kb->setKeyRange(27, 45);
    kb->fitKeyRange(); // 895 / 18 is wide enough
    expectRange(27, 45);
    kb->_frame.w = 200.0f; // trunc(200 / 18) = 11 < 16.9
    kb->fitKeyRange();
    expectRange(27, 27 + 11);
}

} // namespace
