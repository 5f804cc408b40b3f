// Labels draw their text where and how the page builders expect it.
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/Label.h"

namespace {

// Each length is drawn in full, and the text is centred only up to 128 characters, so 128 and 129
// sit on either side of that limit. The anchor is the view's top-left corner (30, 40) and the text
// is always middle-aligned.
TEST(Label, TextAtTheOriginCentredOnlyUpTo128Characters)
{
    struct Case {
        std::size_t length;
        bool centred;
    };
    for (const Case c : {Case{1, true}, Case{128, true}, Case{129, false}, Case{400, false}}) {
        SCOPED_TRACE(c.length);
        WidgetHarness h;
        Label* l = h.add<Label>({30, 40, 200, 20}, "l");
        l->_text = std::string(c.length, 'x');
        l->_textColor = {0.1f, 0.2f, 0.3f};
        l->_fontSize = 12.6f;
        l->setAlpha(0.4f);
        const WidgetFrame f = h.frame();
        ASSERT_EQ(f.texts.size(), 1u);
        const DrawnText& t = f.texts[0];
        EXPECT_EQ(t.text.size(), c.length);
        EXPECT_EQ(t.centre, c.centred);
        EXPECT_TRUE(t.middle);
        EXPECT_FLOAT_EQ(t.point.x, 30.0f);
        EXPECT_FLOAT_EQ(t.point.y, 40.0f);
        // A size of 12.6 is drawn as 12, so the size is cut to a whole number rather than rounded.
        EXPECT_EQ(t.fontSize, 12);
        EXPECT_FLOAT_EQ(t.state.r, 0.1f);
        EXPECT_FLOAT_EQ(t.state.b, 0.3f);
        // The text's alpha comes from setAlpha (0.4), not from the text colour.
        EXPECT_FLOAT_EQ(t.state.a, 0.4f);
        EXPECT_TRUE(f.pictures.empty()); // no canvas: the label is its text
    }
}

// In MIDI-learn mode the caption is drawn centred on x = 100 + 60 / 2 = 130, at 185, which is 15
// points above the view's top edge of 200. The drawn size is 15, half of the 30 set, and the
// caption is pure red.
TEST(Label, CcCaptionIsRedAndCentredAboveTheView)
{
    WidgetHarness h;
    CCLabel* l = h.add<CCLabel>({100, 200, 60, 30}, "fil:res");
    l->_text = "Res";
    l->_fontSize = 30.0f;
    // An alpha of zero does not stop the caption from being drawn once MIDI-learn is on.
    l->setAlpha(0.0f);
    h.window().addMidiLearnView(l);
    EXPECT_EQ(h.frame().text("Res"), nullptr); // hidden outside MIDI-learn mode

    h.window().toggleMidiLearn();
    const WidgetFrame f = h.frame();
    const DrawnText* t = f.text("Res");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->point.x, 130.0f);
    EXPECT_FLOAT_EQ(t->point.y, 185.0f);
    EXPECT_EQ(t->fontSize, 15);
    EXPECT_TRUE(t->centre && t->middle);
    EXPECT_FLOAT_EQ(t->state.r, 1.0f);
    EXPECT_FLOAT_EQ(t->state.g, 0.0f);
    EXPECT_FLOAT_EQ(t->state.b, 0.0f);
}

} // namespace
