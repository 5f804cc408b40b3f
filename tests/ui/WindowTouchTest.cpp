// Touch routing through the window: popup, overlays, tree order, slots and the touch limit.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "ui/Command.h"
#include "ui/Window.h"

namespace {

// One entry per handler call. taps is filled only for begins and stays 0 otherwise.
struct TouchLog {
    std::string view;
    std::string kind; // "begin", "move", "end", "close"
    Point local;
    unsigned taps = 0;
};

// Shared by every ProbeView. It is cleared in SetUp and again inside table loops so each case
// reads only its own calls.
std::vector<TouchLog> touchLog;

// Logs every begin, move, end and close under its _name. When asked, a close also takes the view
// off the global window's overlays.
struct ProbeView : View {
    using View::View;
    void onTouchBegin(int, double, Point local, const TouchInfo&, unsigned taps) override
    {
        touchLog.push_back({_name, "begin", local, taps});
    }
    void onTouchMove(int, double, Point local, const TouchInfo&) override
    {
        touchLog.push_back({_name, "move", local});
    }
    void onTouchEnd(int, double, Point local, const TouchInfo&) override
    {
        touchLog.push_back({_name, "end", local});
    }
    void close() override
    {
        touchLog.push_back({_name, "close", {}});
        // Does nothing when no global window is set, whatever the flag says.
        if (closeRemovesOverlay && mainWindow)
            mainWindow->removeOverlay(this);
    }
    bool closeRemovesOverlay = false;
};

class WindowTouch : public ::testing::Test {
protected:
    void SetUp() override { touchLog.clear(); }

    // The parent must not be null. The fixture keeps ownership, so views survive removal from the
    // tree.
    ProbeView* add(const char* name, View* parent, ViewRect frame)
    {
        owned.push_back(std::make_unique<ProbeView>(frame));
        ProbeView* v = owned.back().get();
        v->_name = name;
        parent->addChild(v);
        return v;
    }
    // Begins at time 0 with the fixture's default TouchInfo. Returns the view that took the touch,
    // or null when it was refused.
    View* begin(int slot, float x, float y, int taps = 1)
    {
        return window.touchBegan(slot, 0.0, {x, y}, info, taps);
    }
    // Walks the log from the newest entry. Returns an empty string when nothing has begun.
    std::string lastBegan() const
    {
        for (auto it = touchLog.rbegin(); it != touchLog.rend(); ++it)
            if (it->kind == "begin")
                return it->view;
        return "";
    }

    Window window{1024, 768};
    TouchInfo info;
    std::vector<std::unique_ptr<ProbeView>> owned;
};

} // namespace

// The knob sits at absolute (150, 160), the panel's (100, 100) plus its own (50, 60). The touch at
// (170, 180) therefore reaches it at local (20, 20), and the knob becomes both touched and
// focused.
TEST_F(WindowTouch, DeepestViewTakesTheTouchWithItsLocalPoint)
{
    View* panel = add("panel", &window, {100, 100, 400, 300});
    add("knob", panel, {50, 60, 40, 40});
    View* got = begin(0, 170, 180);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->_name, "knob");
    ASSERT_EQ(touchLog.size(), 1u);
    EXPECT_EQ(touchLog[0].local.x, 20.0f);
    EXPECT_EQ(touchLog[0].local.y, 20.0f);
    EXPECT_TRUE(got->_touched);
    EXPECT_TRUE(got->_focused);
    EXPECT_EQ(window.focusedView(), got);

    // Outside the knob but inside the panel: the panel takes it. The window itself never does.
    EXPECT_EQ(begin(1, 110, 110)->_name, "panel");
    // No child covers (900, 700), and the window never takes a touch for itself.
    EXPECT_EQ(begin(2, 900, 700), nullptr);
}

// The probe point (70, 70) lies in both a (10..110) and b (50..150). Each case's flags decide
// whether a takes the touch, b does, or both are passed over for outer.
TEST_F(WindowTouch, CandidateOrderTable)
{
    struct Case {
        const char* what;
        float alphaA;      // first sibling's alpha
        bool multiTouchA;  // first sibling already held by slot 5 when true
        bool heldA;
        bool touchEnabledParent;
        const char* expected; // "" = refused
    };
    // Visibility cuts off between alpha 0.003 and 0.004. Held means slot 5 already holds a.
    const Case cases[] = {
        {"overlapping siblings: the earlier one wins", 1.0f, false, false, true, "a"},
        {"alpha 0.004 is visible", 0.004f, false, false, true, "a"},
        {"alpha 0.003 is hidden and passes the touch on", 0.003f, false, false, true, "b"},
        {"alpha 0 passes the touch on", 0.0f, false, false, true, "b"},
        {"held view refuses a second finger", 1.0f, false, true, true, "b"},
        {"multi-touch view takes a second finger", 1.0f, true, true, true, "a"},
        {"touch-disabled parent: neither it nor a descendant takes it", 1.0f, false, false, false, "outer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Window fields are reset directly so a case cannot inherit children, held slots, the
        // touch count or the focus from the one before.
        owned.clear();
        window._children.clear();
        window._touchSlots.fill(nullptr);
        window._activeTouches = 0;
        window._focusedView = nullptr;
        touchLog.clear();

        // The grand-parent stays enabled and takes what its subtree refuses.
        View* outer = add("outer", &window, {0, 0, 500, 500});
        ProbeView* parent = add("parent", outer, {0, 0, 300, 300});
        ProbeView* a = add("a", parent, {10, 10, 100, 100});
        add("b", parent, {50, 50, 100, 100});
        a->setAlpha(c.alphaA);
        a->_multiTouch = c.multiTouchA;
        if (c.heldA) {
            // (20, 20) lies only in a, so slot 5 surely holds a.
            ASSERT_EQ(begin(5, 20, 20), a);
        }
        // The parent is disabled only after the held begin, so that begin still reaches a.
        parent->_touchEnabled = c.touchEnabledParent;

        View* got = begin(0, 70, 70);
        if (std::string(c.expected).empty())
            EXPECT_EQ(got, nullptr);
        else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->_name, c.expected);
        }
    }
}

// The window keeps at most seven touches. An eighth begin is refused, and because its slot holds
// nothing, its move and end reach no view and leave the count at seven.
TEST_F(WindowTouch, SevenFingersThenAnEighthRefusedWithItsMovesAndEndIgnored)
{
    ProbeView* keys = add("keys", &window, {0, 0, 1024, 300});
    keys->_multiTouch = true;
    // Begins at x = 10, 30 … 130. All fall inside keys, which as a multi-touch view takes every
    // finger.
    for (int slot = 0; slot < 7; ++slot)
        ASSERT_EQ(begin(slot, 10.0f + slot * 20, 100), keys);
    EXPECT_EQ(window.activeTouches(), 7);

    touchLog.clear();
    EXPECT_EQ(begin(7, 500, 100), nullptr);
    EXPECT_EQ(window.touchSlot(7), nullptr);
    window.touchMoved(7, 0.0, {510, 100}, info);
    window.touchEnded(7, 0.0, {510, 100}, info);
    EXPECT_TRUE(touchLog.empty());
    EXPECT_EQ(window.activeTouches(), 7);

    // Touches already down are unaffected; after one lifts a new touch is taken.
    window.touchMoved(3, 0.0, {75, 110}, info);
    ASSERT_EQ(touchLog.size(), 1u);
    EXPECT_EQ(touchLog[0].kind, "move");
    window.touchEnded(3, 0.0, {75, 110}, info);
    EXPECT_EQ(window.activeTouches(), 6);
    // After the end, six touches are active and slot 7 is taken.
    EXPECT_EQ(begin(7, 500, 100), keys);
}

// Slots run from 0 to 15: -1, 16 and 1000 are refused and change no state, while 15 is accepted.
TEST_F(WindowTouch, SlotsOutsideTheRangeAreIgnored)
{
    add("pad", &window, {0, 0, 1024, 768});
    for (int slot : {-1, 16, 1000}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(begin(slot, 10, 10), nullptr);
        window.touchMoved(slot, 0.0, {10, 10}, info);
        window.touchEnded(slot, 0.0, {10, 10}, info);
        EXPECT_EQ(window.touchSlot(slot), nullptr);
    }
    EXPECT_TRUE(touchLog.empty());
    EXPECT_EQ(window.activeTouches(), 0);
    EXPECT_NE(begin(15, 10, 10), nullptr);
}

// Later events follow the slot, not the point. After the fader moves to x = 30, its absolute x is
// 130, the panel's 100 plus 30. The move at 500 arrives at local 370, and the end at (140, 50) at
// (10, 40). This happens even at alpha 0.
TEST_F(WindowTouch, MovesAndEndGoToTheTouchedViewEvenAfterItMovedOrHid)
{
    ProbeView* panel = add("panel", &window, {100, 0, 300, 300});
    ProbeView* fader = add("fader", panel, {10, 10, 50, 200});
    ASSERT_EQ(begin(2, 120, 20), fader);
    fader->_frame.x = 30;
    fader->setAlpha(0.0f);
    window.touchMoved(2, 0.0, {500, 500}, info);
    window.touchEnded(2, 0.0, {140, 50}, info);
    ASSERT_EQ(touchLog.size(), 3u);
    EXPECT_EQ(touchLog[1].kind, "move");
    EXPECT_EQ(touchLog[1].local.x, 500.0f - 130.0f);
    EXPECT_EQ(touchLog[2].kind, "end");
    EXPECT_EQ(touchLog[2].local.x, 10.0f);
    EXPECT_EQ(touchLog[2].local.y, 40.0f);
    EXPECT_FALSE(fader->_touched);
    EXPECT_EQ(window.touchSlot(2), nullptr);
    // The end releases the touch, but the focus stays on the fader.
    EXPECT_EQ(window.focusedView(), fader); // the focus stays after the end
}

// The clip is drawn at x = 300, beyond the track, but it is hit in its home frame at (20, 20), so
// (30, 30) arrives at local x 10. wide spans 150..250, but clipped by its 200-wide parent it is
// refused at 210.
TEST_F(WindowTouch, HomeFrameAndParentClipLimitWhereAViewIsTouched)
{
    ProbeView* track = add("track", &window, {0, 0, 200, 100});
    ProbeView* clip = add("clip", track, {300, 0, 50, 50});
    clip->_homeFrame = {20, 20, 50, 50};
    clip->_useHomeFrame = true;
    EXPECT_EQ(begin(0, 30, 30), clip); // at its resting place, not where it is drawn now
    EXPECT_EQ(touchLog.back().local.x, 10.0f);
    // Slot 0 is freed so the clip holds no touch during the next begins.
    window.touchEnded(0, 0.0, {0, 0}, info);

    ProbeView* wide = add("wide", track, {150, 0, 100, 50});
    wide->_touchClippedByParent = true;
    EXPECT_EQ(begin(1, 160, 10), wide);
    window.touchEnded(1, 0.0, {0, 0}, info);
    EXPECT_EQ(begin(2, 210, 10), nullptr); // beyond the track's right edge
}

// togglePopup shows the popup at alpha 0.7 and marks it modal. A touch outside it closes it first
// and then reaches the view beneath.
TEST_F(WindowTouch, TouchOutsideModalPopupClosesItAndReachesTheViewBeneathInOneCommand)
{
    ProbeView* knob = add("knob", &window, {0, 0, 100, 100});
    ProbeView* panel = add("panel", &window, {200, 200, 400, 300});
    ProbeView* popup = add("popup", panel, {50, 50, 200, 100});
    ASSERT_TRUE(window.togglePopup(popup));
    EXPECT_EQ(popup->alpha(), 0.7f);
    EXPECT_EQ(popup->_modal, 1);

    // Inside the popup (absolute 250..450, 250..350): only the popup is asked.
    EXPECT_EQ(begin(0, 260, 260), popup);
    // A touch inside the popup leaves it open as the window's modal popup.
    window.touchEnded(0, 0.0, {0, 0}, info);
    EXPECT_EQ(window.modalPopup(), popup);

    touchLog.clear();
    // Going through the command queue shows that the close and the new begin happen in a single
    // run.
    window.post(std::make_unique<TouchStartCmd>(1, 0.0, Point{50, 50}, info, 1));
    window.runCommands();
    ASSERT_EQ(touchLog.size(), 2u);
    EXPECT_EQ(touchLog[0].view, "popup");
    EXPECT_EQ(touchLog[0].kind, "close");
    EXPECT_EQ(touchLog[1].view, "knob");
    EXPECT_EQ(touchLog[1].kind, "begin");
    EXPECT_EQ(window.modalPopup(), nullptr);
    EXPECT_EQ(popup->_modal, 0);
    EXPECT_EQ(window.touchSlot(1), knob);
}

// For the popup named "pad:root", a touch outside neither closes it nor is captured. The knob
// takes the touch, the popup stays modal, and a touch inside reaches it through the ordinary tree.
TEST_F(WindowTouch, PresetBrowserAsModalPopupCapturesNothing)
{
    ProbeView* knob = add("knob", &window, {0, 0, 100, 100});
    ProbeView* browser = add("pad:root", &window, {300, 300, 200, 200});
    window.togglePopup(browser);
    EXPECT_EQ(begin(0, 50, 50), knob);
    EXPECT_EQ(window.modalPopup(), browser);
    EXPECT_EQ(browser->_modal, 1);
    for (const TouchLog& entry : touchLog)
        EXPECT_NE(entry.kind, "close");
    EXPECT_EQ(begin(1, 310, 310), browser); // reached as part of the tree
}

// Opening a second popup closes the first. Toggling the current popup again answers false, hides
// it at alpha 0, clears _modal and leaves the window with no popup.
TEST_F(WindowTouch, TogglePopupReplacesAndHides)
{
    ProbeView* first = add("first", &window, {0, 0, 10, 10});
    ProbeView* second = add("second", &window, {0, 0, 10, 10});
    EXPECT_TRUE(window.togglePopup(first));
    EXPECT_TRUE(window.togglePopup(second));
    ASSERT_EQ(touchLog.size(), 1u);
    EXPECT_EQ(touchLog[0].view, "first");
    EXPECT_EQ(touchLog[0].kind, "close");
    EXPECT_EQ(window.modalPopup(), second);
    EXPECT_FALSE(window.togglePopup(second));
    EXPECT_EQ(second->alpha(), 0.0f);
    EXPECT_EQ(second->_modal, 0);
    EXPECT_EQ(window.modalPopup(), nullptr);
}

// Overlays are tried before the tree. Each one tried and missed before the hit is closed.
TEST_F(WindowTouch, OverlaysComeFirstAndTheOnesMissedAreClosed)
{
    ProbeView* under = add("under", &window, {0, 0, 1024, 768});
    ProbeView* listA = add("listA", under, {0, 0, 100, 100});
    ProbeView* listB = add("listB", under, {200, 0, 100, 100});
    listA->closeRemovesOverlay = true;
    listB->closeRemovesOverlay = true;
    window.addOverlay(listA);
    window.addOverlay(listB);
    EXPECT_TRUE(listA->_overlay);

    // Inside one overlay: it takes the touch; overlays tried before it were closed.
    const bool aFirst = *window.overlays().begin() == listA;
    // (250, 50) lies only in listB (200..300).
    View* got = begin(0, 250, 50);
    EXPECT_EQ(got, listB);
    EXPECT_EQ(window.overlays().count(listA), aFirst ? 0u : 1u);
    window.touchEnded(0, 0.0, {0, 0}, info);

    // Outside every overlay: all are closed, and the tree (skipping overlay children) takes it.
    window.addOverlay(listA);
    touchLog.clear();
    EXPECT_EQ(begin(1, 50, 500), under);
    EXPECT_TRUE(window.overlays().empty());
    EXPECT_FALSE(listA->_overlay);
}

TEST_F(WindowTouch, OverlayChildrenAreSkippedInTheTree)
{
    // (50, 50) lies inside the list as well, so only the skipping keeps the list from being tried
    // again.
    ProbeView* under = add("under", &window, {0, 0, 1024, 768});
    ProbeView* list = add("list", under, {0, 0, 100, 100});
    list->_touchEnabled = false; // it refuses as an overlay...
    window.addOverlay(list);
    EXPECT_EQ(begin(0, 50, 50), under); // ...and is not asked again as a child
}

// The CC prompt opens only when learn is on, the begin carries two taps and the view's name maps
// to a CC. The view still gets its begin in every case.
TEST_F(WindowTouch, DoubleTapInMidiLearnOpensThePromptOnlyForMappableNames)
{
    static std::vector<std::pair<std::string, int>> prompts;
    prompts.clear();
    // Only "fil:cutoff" maps, to 74. Every other name gets -1.
    window._hooks.ccForParam = [](const std::string& name) { return name == "fil:cutoff" ? 74 : -1; };
    window._hooks.openCcPrompt = [](const std::string& name, int cc) { prompts.emplace_back(name, cc); };
    add("fil:cutoff", &window, {0, 0, 100, 100});
    add("label", &window, {200, 0, 100, 100});

    struct Case {
        bool learn;
        float x;
        int taps;
        std::size_t prompts;
    };
    // Cases: learn off with a double tap gives no prompt; learn on with a single tap gives none;
    // learn on with a double tap on the mapped view gives one; a double tap on the unmapped label
    // gives none.
    const Case cases[] = {
        {false, 50, 2, 0}, {true, 50, 1, 0}, {true, 50, 2, 1}, {true, 250, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.learn) + " " + std::to_string(c.x) + " " + std::to_string(c.taps));
        prompts.clear();
        touchLog.clear();
        // toggleMidiLearn flips the mode, so it is called only when the mode differs from the
        // case.
        if (window.midiLearn() != c.learn)
            window.toggleMidiLearn();
        ASSERT_NE(begin(0, c.x, 50, c.taps), nullptr);
        window.touchEnded(0, 0.0, {0, 0}, info);
        EXPECT_EQ(prompts.size(), c.prompts);
        ASSERT_FALSE(touchLog.empty());
        EXPECT_EQ(touchLog[0].kind, "begin"); // reached either way
        EXPECT_EQ(touchLog[0].taps, unsigned(c.taps));
    }
    ASSERT_EQ(prompts.size(), 0u);
}

// addMidiLearnView hides the view at once. Turning learn on shows it at alpha 1, and turning it
// off hides it again.
TEST_F(WindowTouch, MidiLearnToggleShowsAndHidesTheLearnViews)
{
    ProbeView* label = add("cc", &window, {0, 0, 10, 10});
    window.addMidiLearnView(label);
    EXPECT_EQ(label->alpha(), 0.0f);
    window.toggleMidiLearn();
    EXPECT_TRUE(window.midiLearn());
    EXPECT_EQ(label->alpha(), 1.0f);
    window.toggleMidiLearn();
    EXPECT_EQ(label->alpha(), 0.0f);
}

// hideKeyboard runs only when the touch released is on the view set as the prompt's OK button.
// Releasing elsewhere does nothing.
TEST_F(WindowTouch, ReleasingThePromptOkButtonHidesTheKeyboard)
{
    static int hides = 0;
    hides = 0;
    window._hooks.hideKeyboard = [] { ++hides; };
    ProbeView* ok = add("ok", &window, {0, 0, 50, 50});
    ProbeView* other = add("other", &window, {100, 0, 50, 50});
    window.setPromptOkButton(ok);
    // Slot 0 is begun and ended each time, so it is free for the next begin.
    begin(0, 110, 10);
    window.touchEnded(0, 0.0, {0, 0}, info);
    EXPECT_EQ(hides, 0);
    begin(0, 10, 10);
    window.touchEnded(0, 0.0, {0, 0}, info);
    EXPECT_EQ(hides, 1);
    (void)other;
}

// Every new begin clears the focus, even one that no view takes.
TEST_F(WindowTouch, NewTouchClearsTheFocusEvenWhenRefused)
{
    ProbeView* box = add("box", &window, {0, 0, 50, 50});
    begin(0, 10, 10);
    window.touchEnded(0, 0.0, {0, 0}, info);
    EXPECT_EQ(window.focusedView(), box);
    EXPECT_EQ(begin(1, 500, 500), nullptr);
    EXPECT_EQ(window.focusedView(), nullptr);
    EXPECT_FALSE(box->_focused);

    // A prompt hands the focus to its text box; a key command posted now goes there.
    ProbeView* text = add("text", &window, {0, 100, 50, 20});
    text->_editableText = true;
    // setFocusedView moves the _focused flag from the old view to the new one.
    window.setFocusedView(text);
    EXPECT_TRUE(text->_focused);
    // The target is fixed when the command is posted, so the key reaches the view focused at that
    // moment.
    window.post(std::make_unique<KeyPressedCmd>(focusedView(), 'A'));
    window.runCommands();
    EXPECT_EQ(text->_text, "A");
    window.setFocusedView(box);
    EXPECT_FALSE(text->_focused);
}

// Hits are cached by name and misses are not. A later view of the same name, or even removing the
// cached view from the tree, does not change the answer.
TEST_F(WindowTouch, FindViewCachesHitsButNotMisses)
{
    ProbeView* a = add("osc:wave", &window, {0, 0, 10, 10});
    EXPECT_EQ(window.findView("osc:wave"), a);
    EXPECT_EQ(window._nameCache.count("osc:wave"), 1u);
    EXPECT_EQ(window.findView("nothing"), nullptr);
    EXPECT_EQ(window._nameCache.count("nothing"), 0u);
    // A later view of the same name does not replace the cached one.
    ProbeView* b = add("osc:wave", &window, {0, 0, 10, 10});
    a->removeFromParent();
    EXPECT_EQ(window.findView("osc:wave"), a);
    (void)b;
}

#ifndef NDEBUG
// In builds without NDEBUG, a lookup from a thread other than the main one must abort with that
// message. The threadsafe style runs the statement in a fresh process.
TEST(WindowFindViewDeathTest, LookupFromAnotherThreadIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Window window(100, 100);
            std::thread other([&window] { window.findView("pad:bpm"); });
            other.join();
        },
        "main thread only");
}
#endif

// A begin on a slot that is still held first ends the held touch, then routes the new one. The
// active count stays one per slot.
TEST_F(WindowTouch, BeginOnAHeldSlotEndsTheHeldTouchFirst)
{
    View* first = add("first", &window, {0, 0, 100, 100});
    add("second", &window, {200, 0, 100, 100});
    ASSERT_EQ(begin(0, 10, 10), first);
    // The same slot begins again without an end: the first view is released, then touched anew.
    ASSERT_EQ(begin(0, 20, 20), first);
    EXPECT_EQ(window.activeTouches(), 1);
    ASSERT_EQ(touchLog.size(), 3u);
    EXPECT_EQ(touchLog[1].view, "first");
    EXPECT_EQ(touchLog[1].kind, "end");
    EXPECT_EQ(touchLog[2].kind, "begin");
    // Another view on the same slot: the first ends and is free for a later touch.
    EXPECT_EQ(begin(0, 210, 10)->_name, "second");
    EXPECT_FALSE(first->_touched);
    EXPECT_EQ(window.activeTouches(), 1);
    EXPECT_EQ(begin(1, 10, 10), first);

    // Seven lost releases on one finger no longer use up the touch limit.
    ProbeView* keys = add("keys", &window, {0, 400, 1024, 300});
    keys->_multiTouch = true;
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(begin(5, 10.0f + i, 500), keys);
    // Three active: slot 0 on second, slot 1 on first, and slot 5 on keys, however many times slot
    // 5 began again.
    EXPECT_EQ(window.activeTouches(), 3);
}
