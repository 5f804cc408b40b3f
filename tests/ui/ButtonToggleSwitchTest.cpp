// Buttons, toggles and switches through the window: what a press and a release do to the value,
// the callback and the Control Change out, the pictures each state shows, and the setters.
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/Image.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Switch.h"
#include "ui/Toggle.h"
#include "ui/WidgetImages.h"

namespace {

// recordValue stores view->value() at the moment of each callback, so a case can tell a callback
// fired before a release reset the value from one fired after it.
std::vector<float> callbackValues; // the widget's value at each callback

void recordValue(View* view, const std::string&) { callbackValues.push_back(view->value()); }

// One row of the press table. start is written with storeValue before the touch, the callback
// lists are cumulative, and ccValues lists the value of every Control Change sent for the view's
// name.
struct PressCase {
    const char* what;
    std::function<View*(WidgetHarness&)> make;
    float start;
    float afterBegin;
    std::vector<float> callbacksAfterBegin; // values seen by the callbacks of the begin
    std::vector<float> callbacksAfterEnd;   // all callbacks, begin and end
    float afterEnd;
    std::vector<float> ccValues;            // every sendCcForParam value, in order
};

// Returns a factory that adds a T at {100, 100, 40, 40} named w:test and runs setup on it, so
// flags are set before the touch. The empty default skips setup.
template <class T>
std::function<View*(WidgetHarness&)> make(std::function<void(T&)> setup = {})
{
    return [setup](WidgetHarness& h) {
        T* w = h.add<T>({100, 100, 40, 40}, "w:test");
        if (setup)
            setup(*w);
        return w;
    };
}

const std::vector<PressCase>& pressCases()
{
    // Read a row as start, value after begin, callbacks after begin, all callbacks, value after
    // end, CCs. Toggle flips on release unless _toggleOnPress is set. RecToggle flips on press and
    // sends no CC. Button is 1 while held, calls back with 1 at release and then returns to 0.
    // SimpleButton only calls back. A Switch with neither flag keeps its value but still calls
    // back and sends it.
    static const std::vector<PressCase> cases = {
        {"Toggle off", make<Toggle>(), 0, 0, {}, {1}, 1, {1}},
        {"Toggle on", make<Toggle>(), 1, 1, {}, {0}, 0, {0}},
        {"Toggle half", make<Toggle>(), 0.5f, 0.5f, {}, {0.5f}, 0.5f, {0.5f}},
        {"Toggle on press", make<Toggle>([](Toggle& t) { t._toggleOnPress = true; }), 0, 1, {1}, {1}, 1, {1}},
        {"RecToggle", make<RecToggle>(), 0, 1, {1}, {1}, 1, {}},
        {"RecToggle on", make<RecToggle>(), 1, 0, {0}, {0}, 0, {}},
        {"Switch default", make<Switch>(), 0, 0, {}, {1}, 1, {1}},
        {"Switch default on", make<Switch>(), 1, 1, {}, {0}, 0, {0}},
        {"Switch press sets one",
         make<Switch>([](Switch& s) {
             // _pressSetsOne puts 1 in at the press. With _toggleOnRelease left on, the release
             // then flips it back to 0, as the next row shows.
             s._pressSetsOne = true;
             s._toggleOnRelease = false;
         }),
         0, 1, {}, {1}, 1, {1}},
        {"Switch both flags", make<Switch>([](Switch& s) { s._pressSetsOne = true; }), 0, 1, {}, {0}, 0, {0}},
        {"Switch no flags", make<Switch>([](Switch& s) { s._toggleOnRelease = false; }), 1, 1, {}, {1}, 1, {1}},
        {"Switch no flags off", make<Switch>([](Switch& s) { s._toggleOnRelease = false; }), 0, 0, {}, {0}, 0, {0}},
        {"Button", make<Button>(), 0, 1, {}, {1}, 0, {}},
        {"SimpleButton", make<SimpleButton>(), 0, 0, {}, {0}, 0, {}},
    };
    return cases;
}

TEST(PressWidgets, PressAndReleaseWhereverTheFingerIsLifted)
{
    // The end point differs but every expectation is shared, so a release gives the same result
    // whether or not the finger is still over the view. The move to (500, 500) leaves the view in
    // both cases.
    const Point releases[] = {{120, 120}, {900, 700}}; // inside, and far outside the view
    for (const PressCase& c : pressCases()) {
        for (Point release : releases) {
            SCOPED_TRACE(testing::Message() << c.what << " released at " << release.x);
            WidgetHarness h;
            View* w = c.make(h);
            w->storeValue(c.start);
            w->_callback = &recordValue;
            callbackValues.clear();

            h.begin({120, 120});
            // (120, 120) lies inside the 40-point view at (100, 100), so the touch must land on w.
            ASSERT_EQ(h.touched(), w);
            EXPECT_FLOAT_EQ(w->value(), c.afterBegin);
            EXPECT_EQ(callbackValues, c.callbacksAfterBegin);
            h.move({500, 500});
            h.end(release);
            EXPECT_FLOAT_EQ(w->value(), c.afterEnd);
            EXPECT_EQ(callbackValues, c.callbacksAfterEnd);
            std::vector<float> cc;
            // Every CC sent must carry the view's name, and their values in order must match the
            // row.
            for (const RecordingCcOut::Call& call : h.cc.calls) {
                EXPECT_EQ(call.name, "w:test");
                cc.push_back(call.value);
            }
            EXPECT_EQ(cc, c.ccValues);
        }
    }
}

// Neither widget has a _callback. Each tap still flips it to 1 and sends one CC, two in all.
TEST(PressWidgets, ANullCallbackIsSkippedAndTheStateStillChanges)
{
    WidgetHarness h;
    Toggle* t = h.add<Toggle>({0, 0, 40, 40}, "t");
    Switch* s = h.add<Switch>({50, 0, 40, 40}, "s");
    h.tap({20, 20});
    h.tap({70, 20});
    EXPECT_FLOAT_EQ(t->value(), 1.0f);
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    EXPECT_EQ(h.cc.calls.size(), 2u);
}

// setValue (a preset, incoming CC) calls back and changes the picture but sends no CC.
TEST(PressWidgets, SetValueCallsBackAndSendsNoControlChange)
{
    WidgetHarness h;
    Image* on = h.picture("on", 30, 30);
    Image* off = h.picture("off", 30, 30);
    Toggle* t = h.add<Toggle>({0, 0, 30, 30}, "t");
    RecToggle* r = h.add<RecToggle>({40, 0, 30, 30}, "r");
    Switch* s = h.add<Switch>({80, 0, 30, 30}, "s");
    t->_onImage = r->_onImage = s->_onImage = on;
    t->_offImage = r->_offImage = s->_offImage = off;
    for (View* w : {static_cast<View*>(t), static_cast<View*>(r), static_cast<View*>(s)})
        w->_callback = &recordValue;
    callbackValues.clear();
    for (View* w : {static_cast<View*>(t), static_cast<View*>(r), static_cast<View*>(s)})
        w->setValue(1.0f);
    EXPECT_EQ(callbackValues, (std::vector<float>{1, 1, 1}));
    EXPECT_TRUE(h.cc.calls.empty());
    // One on picture per widget shows that setValue also picks the picture, with no touch needed.
    EXPECT_EQ(h.frame().picturesNamed("on").size(), 3u);
    s->setValue(0.0f);
    r->setValue(0.0f);
    t->setValue(0.0f);
    EXPECT_EQ(h.frame().picturesNamed("off").size(), 3u);
    EXPECT_TRUE(h.cc.calls.empty());
}

// The picture each drawn frame shows while a toggle is tapped twice, starting off.
TEST(PressWidgets, TogglePicturesFollowPressAndRelease)
{
    WidgetHarness h;
    Toggle* t = h.add<Toggle>({10, 20, 30, 30}, "t");
    t->_pressedOnImage = h.picture("pressedOn", 30, 30);
    t->_pressedOffImage = h.picture("pressedOff", 30, 30);
    t->_onImage = h.picture("on", 30, 30);
    t->_offImage = h.picture("off", 30, 30);
    // shown names the single picture drawn, or reports the count when it is not exactly one, so an
    // empty frame reads count 0.
    auto shown = [&] {
        const WidgetFrame f = h.frame();
        return f.pictures.size() == 1 ? f.pictures[0].name : std::string("count ") + std::to_string(f.pictures.size());
    };
    EXPECT_EQ(shown(), "count 0"); // nothing until the first setValue or touch
    t->setValue(0.0f);
    EXPECT_EQ(shown(), "off");
    h.begin({20, 30});
    // While held, a toggle shows the pressed picture of its old state. The release then shows the
    // flipped state.
    EXPECT_EQ(shown(), "pressedOff");
    h.end({20, 30});
    EXPECT_EQ(shown(), "on");
    h.begin({20, 30});
    EXPECT_EQ(shown(), "pressedOn");
    h.end({20, 30});
    EXPECT_EQ(shown(), "off");

    // A value of 0.5 flips to 0.5 and shows its on picture; drawn at its own size at its place.
    t->storeValue(0.5f);
    // A tap on a value of 0.5 leaves 0.5, which still draws as on. The picture sits at the frame's
    // origin (10, 20) at its own width of 30.
    h.tap({20, 30});
    const WidgetFrame f = h.frame();
    ASSERT_EQ(f.pictures.size(), 1u);
    EXPECT_EQ(f.pictures[0].name, "on");
    EXPECT_FLOAT_EQ(f.pictures[0].x, 10.0f);
    EXPECT_FLOAT_EQ(f.pictures[0].y, 20.0f);
    EXPECT_FLOAT_EQ(f.pictures[0].w, 30.0f);
    EXPECT_FLOAT_EQ(t->value(), 0.5f);
}

TEST(PressWidgets, SwitchAndButtonPicturesFollowTheirValue)
{
    WidgetHarness h;
    Switch* s = h.add<Switch>({0, 0, 30, 30}, "s");
    s->_onImage = h.picture("switchOn", 30, 30);
    s->_offImage = h.picture("switchOff", 30, 30);
    Button* b = h.add<Button>({50, 0, 30, 30}, "b");
    b->_pressedImage = h.picture("pressed", 30, 30);
    b->_normalImage = h.picture("normal", 30, 30);

    WidgetFrame f = h.frame();
    EXPECT_EQ(f.picturesNamed("switchOff").size(), 1u);
    EXPECT_EQ(f.picturesNamed("normal").size(), 1u);
    s->storeValue(1.0f); // a plain write: the switch still follows it when drawn
    // The touch at (60, 10) is on the button only, so the switch is drawn as on purely from the
    // stored value.
    h.begin({60, 10});
    f = h.frame();
    EXPECT_EQ(f.picturesNamed("switchOn").size(), 1u);
    EXPECT_EQ(f.picturesNamed("pressed").size(), 1u);
    h.end({60, 10});
    EXPECT_EQ(h.frame().picturesNamed("normal").size(), 1u);
    // Clearing _picturesShown stops the button drawing any picture, whatever its state.
    b->_picturesShown = false;
    EXPECT_TRUE(h.frame().picturesNamed("normal").empty());
}

TEST(PressWidgets, SimpleButtonTurnsGreenWhileHeldAndCentresItsText)
{
    WidgetHarness h;
    SimpleButton* b = h.add<SimpleButton>({100, 50, 80, 40}, "b");
    b->_backgroundColor = {0.2f, 0.3f, 0.4f};
    b->_textColor = {0.9f, 0.8f, 0.7f};
    b->_text = "OK";
    b->_fontSize = 20.9f;
    b->setAlpha(0.5f);

    WidgetFrame f = h.frame(); // the layout pass paints its canvas
    ASSERT_EQ(f.pictures.size(), 1u);
    EXPECT_FLOAT_EQ(f.pictures[0].w, 80.0f);
    EXPECT_FLOAT_EQ(f.pictures[0].state.r, 0.2f);
    EXPECT_FLOAT_EQ(f.pictures[0].state.a, 0.5f);
    const DrawnText* t = f.text("OK");
    ASSERT_NE(t, nullptr);
    // The text point is the frame centre: 100 + 80 / 2 = 140 and 50 + 40 / 2 = 70. The font size
    // 20.9 arrives as 20.
    EXPECT_FLOAT_EQ(t->point.x, 140.0f);
    EXPECT_FLOAT_EQ(t->point.y, 70.0f);
    EXPECT_EQ(t->fontSize, 20);
    EXPECT_TRUE(t->centre && t->middle);
    EXPECT_FLOAT_EQ(t->state.r, 0.9f);
    // The text keeps alpha 1 while the canvas takes the view's alpha of 0.5.
    EXPECT_FLOAT_EQ(t->state.a, 1.0f);

    h.begin({110, 60});
    f = h.frame();
    // While held the canvas is drawn pure green, yet _backgroundColor itself is left as set, so
    // after release the red of 0.2 comes back.
    EXPECT_FLOAT_EQ(f.pictures[0].state.r, 0.0f);
    EXPECT_FLOAT_EQ(f.pictures[0].state.g, 1.0f);
    EXPECT_FLOAT_EQ(f.pictures[0].state.b, 0.0f);
    h.end({110, 60});
    EXPECT_FLOAT_EQ(h.frame().pictures[0].state.r, 0.2f);
    EXPECT_FLOAT_EQ(b->_backgroundColor.b, 0.4f);
}

// The shared picture sets, replaced by named pictures of distinct sizes for the test.
class PictureSetters : public ::testing::Test {
protected:
    // Saves the shared widgetImages and swaps in named pictures whose pressed ones are one point
    // larger each way, so a frame size shows which picture it came from. TearDown puts the saved
    // set back so later tests see the originals.
    void SetUp() override
    {
        saved = widgetImages;
        widgetImages.blackButtonIn = h.picture("blackIn", 61, 41);
        widgetImages.blackButtonOut = h.picture("blackOut", 60, 40);
        widgetImages.red = {h.picture("redInOn", 51, 31), h.picture("redInOff", 50, 30),
                            h.picture("redOutOn", 50, 30), h.picture("redOutOff", 50, 30)};
        widgetImages.green = {h.picture("greenInOn", 71, 21), h.picture("greenInOff", 70, 20),
                              h.picture("greenOutOn", 70, 20), h.picture("greenOutOff", 70, 20)};
    }
    void TearDown() override { widgetImages = saved; }
    WidgetHarness h;
    WidgetImages saved;
};

TEST_F(PictureSetters, SettersTakeTheSharedSetsAndThePressedPicturesSize)
{
    Button* b = h.add<Button>({0, 0, 5, 5}, "b");
    b->setBlackImages();
    EXPECT_EQ(b->_pressedImage, widgetImages.blackButtonIn);
    EXPECT_EQ(b->_normalImage, widgetImages.blackButtonOut);
    // setBlackImages sizes the frame from the pressed picture, 61 by 41, not from blackButtonOut's
    // 60 by 40.
    EXPECT_FLOAT_EQ(b->_frame.w, 61.0f);
    EXPECT_FLOAT_EQ(b->_frame.h, 41.0f);

    struct Case {
        int style;
        bool rec;
        const ToggleImageSet& set;
        float w, h;
    };
    // Style 1 gets green. Styles 0 and 7 get red, as does a RecToggle through setImages. Each
    // frame takes the pressedOn size.
    const Case cases[] = {{1, false, widgetImages.green, 71, 21},
                          {0, false, widgetImages.red, 51, 31},
                          {7, false, widgetImages.red, 51, 31},
                          {0, true, widgetImages.red, 51, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.rec ? " rec" : ""));
        Toggle* t = c.rec ? h.add<RecToggle>({0, 100, 5, 5}) : h.add<Toggle>({0, 100, 5, 5});
        if (c.rec)
            static_cast<RecToggle*>(t)->setImages();
        else
            t->setImageSet(c.style);
        EXPECT_EQ(t->_pressedOnImage, c.set.pressedOn);
        EXPECT_EQ(t->_pressedOffImage, c.set.pressedOff);
        EXPECT_EQ(t->_onImage, c.set.on);
        EXPECT_EQ(t->_offImage, c.set.off);
        // The setters pick pictures but leave _currentImage null.
        EXPECT_EQ(t->_currentImage, nullptr);
        EXPECT_FLOAT_EQ(t->_frame.w, c.w);
        EXPECT_FLOAT_EQ(t->_frame.h, c.h);
        t->setAlpha(0.0f);
    }
}

// Widgets are made from their frame and make no picture of their own before the layout pass.
TEST(PressWidgets, ConstructionMakesNoPicture)
{
    WidgetHarness h;
    std::vector<View*> made = {h.add<Label>({0, 0, 10, 10}),  h.add<CCLabel>({0, 0, 10, 10}),
                               h.add<SimpleButton>({0, 0, 10, 10}), h.add<Button>({0, 0, 10, 10}),
                               h.add<Toggle>({0, 0, 10, 10}), h.add<RecToggle>({0, 0, 10, 10}),
                               h.add<Switch>({0, 0, 10, 10})};
    for (View* v : made) {
        EXPECT_EQ(v->_image, nullptr);
        EXPECT_FLOAT_EQ(v->_frame.w, 10.0f);
    }
    // genTextures counts the texture creations recorded by the harness's GL, and there are none
    // across all seven widgets.
    EXPECT_EQ(h.gl.countNamed("genTextures"), 0u);
}

} // namespace
