// The tree's drawing pass, the window's render order, MIDI-learn labels and the layout budget,
// drawn into a recording GL layer (no display needed).
#include "support/UiFace.h"
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "font/FontSet.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Texture.h"
#include "gfx/ResourcePath.h"
#include "gfx/GlApi.h"
#include "ui/ViewPictureCache.h"
#include "ui/Window.h"

namespace {

// Snapshot of the drawing context taken at the moment a probe draws; `clip` holds only the
// innermost clip and stays default-constructed when the clip stack is empty.
struct DrawRecord {
    std::string name;
    Point translation;
    float alpha;
    std::size_t clipDepth;
    ClipRect clip;
};

// Global rather than a fixture member so probe views, which are built from a frame alone, can
// append to it; SetUp and each table case clear it.
std::vector<DrawRecord> drawn;

// Records each draw with the drawing context's state at that moment.
struct DrawProbe : View {
    using View::View;
    // Reads the global `mainGraphics`, so the fixture must install its own Graphics before any
    // `drawTree` or `render` call.
    void draw(double) override
    {
        Graphics& g = *mainGraphics;
        // `g.state().a` is the alpha in effect for this view's drawing, which the alpha test
        // compares against the view's own alpha.
        DrawRecord r{_name, g.translation(), g.state().a, g.clipStack().size(), {}};
        if (!g.clipStack().empty())
            r.clip = g.clipStack().back();
        drawn.push_back(r);
    }
};

// Counts repaints.
struct LoadProbe : View {
    using View::View;
    // Counts rebuilds; the budget test compares these counts per frame and the picture test
    // expects them to stay at zero.
    void load() override { ++loads; }
    int loads = 0;
};

class ViewDraw : public ::testing::Test {
protected:
    // Installs the recording GL layer first and resets the cached framebuffer and texture
    // bindings, so any GL calls made while building Graphics and Window are recorded and no GL
    // name cached by an earlier test is reused.
    void SetUp() override
    {
        drawn.clear();
        setGlApi(&recorder);
        sharedFramebuffer = 0;
        invalidateTextureBindCache();
        previousGraphics = mainGraphics;
        graphics = std::make_unique<Graphics>(1024, 768);
        mainGraphics = graphics.get();
        window = std::make_unique<Window>(1024, 768);
        // The root starts with no layout pending, so `doLayout` rebuilds only the views a test
        // flags.
        window->_needsLayout = false;
    }
    void TearDown() override
    {
        // Views are destroyed while the window, the graphics and the recorder still exist, so any
        // GL releases made during destruction are still recorded.
        owned.clear();
        window.reset();
        // The global is pointed back at the previous Graphics before this one is freed, so it
        // never refers to a destroyed object.
        mainGraphics = previousGraphics;
        graphics.reset();
        setGlApi(nullptr);
    }
    // Builds a view of type T, names it, clears its layout flag and attaches it to `parent`; the
    // fixture keeps ownership in `owned` while the tree holds only the raw pointer.
    template <class T = DrawProbe>
    T* add(const char* name, View* parent, ViewRect frame)
    {
        auto view = std::make_unique<T>(frame);
        T* v = view.get();
        v->_name = name;
        v->_needsLayout = false;
        parent->addChild(v);
        owned.push_back(std::move(view));
        return v;
    }
    std::vector<std::string> drawnNames() const
    {
        std::vector<std::string> names;
        for (const DrawRecord& r : drawn)
            names.push_back(r.name);
        return names;
    }

    // Records every GL call; tests query it with `countNamed` and `callsNamed`, and `reset`
    // empties it.
    RecordingGlApi recorder;
    Graphics* previousGraphics = nullptr;
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<Window> window;
    std::vector<std::unique_ptr<View>> owned;
};

} // namespace

// Alphas of 0.003 and below hide the view together with its child, while 0.004 and above draw
// both; the child still draws at its own alpha of 1.
TEST_F(ViewDraw, AlphaIsVisibilityForTheViewAndItsSubtree)
{
    struct Case {
        float alpha;
        bool drawn;
    };
    for (const Case& c : {Case{0.003f, false}, Case{0.004f, true}, Case{0.0f, false}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.alpha);
        // Both the owned views and the window's child list are emptied, so each case starts from
        // an empty tree.
        drawn.clear();
        owned.clear();
        window->_children.clear();
        View* v = add("v", window.get(), {10, 10, 50, 50});
        add("child", v, {0, 0, 10, 10});
        v->setAlpha(c.alpha);
        window->drawTree(0.0);
        if (c.drawn) {
            ASSERT_EQ(drawnNames(), (std::vector<std::string>{"v", "child"}));
            EXPECT_EQ(drawn[0].alpha, c.alpha); // the view's own alpha...
            EXPECT_EQ(drawn[1].alpha, 1.0f);    // ...not the product with its ancestors'
        } else {
            EXPECT_TRUE(drawn.empty());
        }
    }
}

// With the parent at (200, 200), a child at x = 100 has its left edge on the parent's right edge
// and is drawn; at x = 101 or 100.5 it is culled, so the test expects no rounding toward inside.
TEST_F(ViewDraw, ChildrenWhollyOutsideTheirParentAreCulled)
{
    struct Case {
        float x, y;
        bool drawn;
    };
    // Parent 100 x 50, child 20 x 10: touching an edge counts as inside.
    const Case cases[] = {
        {100, 50, true},   {-20, -10, true}, {100, -10, true}, {40, 20, true},
        {101, 0, false},   {-21, 0, false},  {0, 51, false},   {0, -11, false},
        {100.5f, 50, false},
    };
    View* parent = add("parent", window.get(), {200, 200, 100, 50});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        drawn.clear();
        // Drops the previous case's child from the tree; `owned` keeps it alive until TearDown.
        parent->_children.clear();
        add("child", parent, {c.x, c.y, 20, 10});
        window->drawTree(0.0);
        // Two records mean parent and child were drawn; one means only the parent was.
        EXPECT_EQ(drawn.size(), c.drawn ? 2u : 1u);
    }
}

// The content offset moves the view's own drawing as well as its children: tabs at (100, 200) plus
// offset (5, -50) draws at (105, 150), and the knob at (10, 60) inside it draws at (115, 210).
TEST_F(ViewDraw, TranslationContentOffsetsAndClipping)
{
    View* tabs = add("tabs", window.get(), {100, 200, 300, 300});
    tabs->_contentOffsetY = -50;
    tabs->_contentOffsetX = 5;
    tabs->_clipChildren = true;
    tabs->_clipFrame = {110, 220, 200, 100}; // in the parent's coordinates
    add("knob", tabs, {10, 60, 40, 40});
    window->drawTree(0.0);

    ASSERT_EQ(drawnNames(), (std::vector<std::string>{"tabs", "knob"}));
    EXPECT_EQ(drawn[0].translation.x, 105.0f);
    EXPECT_EQ(drawn[0].translation.y, 150.0f);
    EXPECT_EQ(drawn[0].clipDepth, 0u); // the view's own drawing is not clipped
    EXPECT_EQ(drawn[1].translation.x, 115.0f);
    EXPECT_EQ(drawn[1].translation.y, 210.0f);
    ASSERT_EQ(drawn[1].clipDepth, 1u);
    // The clip frame is shifted by the same content offset: (110, 220) becomes (115, 170).
    EXPECT_EQ(drawn[1].clip.x, 110.0f + 5.0f);
    EXPECT_EQ(drawn[1].clip.y, 220.0f - 50.0f);
    EXPECT_EQ(drawn[1].clip.width, 200.0f);
    // After the pass the clip stack and translation are back at zero.
    EXPECT_EQ(graphics->clipStack().size(), 0u);
    EXPECT_EQ(graphics->translation().x, 0.0f);
    EXPECT_EQ(graphics->translation().y, 0.0f);
}

// Only `inGroup` draws: `group` has `_drawSelf` off but its child still draws, the overlay and the
// `_skipInTreePass` view are left out, and the root window is not drawn even with `_drawSelf` set.
TEST_F(ViewDraw, DrawSelfOverlaySkipFlagsAndTheRootIsNotDrawn)
{
    View* group = add("group", window.get(), {0, 0, 500, 500});
    group->_drawSelf = false;
    add("inGroup", group, {0, 0, 10, 10});
    View* list = add("list", window.get(), {0, 0, 10, 10});
    window->addOverlay(list);
    View* skipped = add("skipped", window.get(), {0, 0, 10, 10});
    skipped->_skipInTreePass = true;
    window->_drawSelf = true;
    window->drawTree(0.0);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"inGroup"}));

    drawn.clear();
    // The overlay is moved under `group`, which is then placed at x = 100, so the overlay pass
    // must add the parent offset to reach 100 + 5 = 105 and then put the frame back.
    list->_frame = {5, 6, 10, 10};
    list->removeFromParent();
    group->addChild(list);
    group->_frame.x = 100;
    window->drawOverlays(0.0);
    ASSERT_EQ(drawnNames(), (std::vector<std::string>{"list"}));
    EXPECT_EQ(drawn[0].translation.x, 105.0f); // at its absolute position
    EXPECT_EQ(list->_frame.x, 5.0f);
    EXPECT_FALSE(window->_overlayPass);
}

TEST_F(ViewDraw, RenderDrawsOnTopViewsAfterTheTreeAndThePopupLast)
{
    // The hook pushes a record carrying only a name, which marks where the after-tree hook runs in
    // the render order.
    window->_hooks.drawAfterTree = [] { drawn.push_back({"battery", {}, 0, 0, {}}); };

    View* panel = add("panel", window.get(), {100, 100, 400, 400});
    View* bubble = add("bubble", panel, {30, 40, 20, 20});
    bubble->_onTop = true;
    bubble->_onTopClip = {0, 0, 600, 600};
    add("after", panel, {0, 0, 10, 10});
    View* popup = add("popup", panel, {10, 10, 100, 100});
    window->togglePopup(popup);

    window->render(0.0);
    // Order: tree views `panel` and `after`, then the hook, then on-top views, then the popup;
    // `bubble` is missing from the tree pass.
    ASSERT_EQ(drawnNames(), (std::vector<std::string>{"panel", "after", "battery", "bubble", "popup"}));
    // Panel (100, 100) plus bubble (30, 40) gives (130, 140); the single clip comes from
    // `_onTopClip`.
    EXPECT_EQ(drawn[3].translation.x, 130.0f); // at its absolute position
    EXPECT_EQ(drawn[3].translation.y, 140.0f);
    EXPECT_EQ(drawn[3].clipDepth, 1u);
    EXPECT_EQ(drawn[4].translation.x, 110.0f);
    EXPECT_EQ(drawn[4].alpha, 0.7f);
    // Positions and flags are restored; the on-top list is emptied.
    EXPECT_EQ(bubble->_frame.x, 30.0f);
    EXPECT_TRUE(bubble->_onTop);
    EXPECT_EQ(popup->_frame.x, 10.0f);
    EXPECT_FALSE(popup->_skipInTreePass);
    EXPECT_TRUE(window->_onTopViews.empty());
    EXPECT_EQ(graphics->clipStack().size(), 0u);
    // The screen was cleared to opaque black before anything was queued.
    ASSERT_EQ(recorder.countNamed("clearColor"), 1u);
    EXPECT_EQ(recorder.callsNamed("clearColor")[0].args, (std::vector<double>{0, 0, 0, 1}));
}

// The blink counter starts at -10 and rises by one per render. After 31 renders it reaches 21, and
// the 32nd render wraps it back to -10, giving 32 values per cycle.
TEST_F(ViewDraw, RenderAdvancesTheCaretBlinkThroughAThirtyTwoFrameCycle)
{
    EXPECT_EQ(window->_caretBlink, -10);
    std::vector<int> seen;
    for (int i = 0; i < 33; ++i) {
        window->render(0.0);
        seen.push_back(window->_caretBlink);
    }
    EXPECT_EQ(seen.front(), -9);
    EXPECT_EQ(seen[30], 21);
    EXPECT_EQ(seen[31], -10);
    EXPECT_EQ(seen[32], -9);
}

// A CC of -1 means the view is not mappable and gets no outline; both 255 and 74 get a four-line
// red rectangle, and focus adds a green rectangle 2 px outside it.
TEST_F(ViewDraw, MidiLearnLabelsOutlineMappableViews)
{
    struct Case {
        const char* what;
        int cc; // what the CC table says; -2 = no CC table yet
        bool focused;
        std::size_t lines;
        float green;
    };
    const Case cases[] = {
        {"not mappable", -1, false, 0, 0},
        {"unassigned", 255, false, 4, 0},
        {"assigned", 74, false, 4, 0},
        {"focused gets a second green outline", 74, true, 8, 1},
        {"no CC table yet: shown as unassigned", -2, false, 4, 0},
    };
    // Static so the capture-free lambdas, which are converted to function pointers with unary +,
    // can read it.
    static int tableAnswer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owned.clear();
        window->_children.clear();
        tableAnswer = c.cc;
        window->_hooks.ccForParam = c.cc == -2 ? nullptr : +[](const std::string&) { return tableAnswer; };
        // Toggles only while the mode is off, so MIDI learn stays on across all cases.
        if (!window->midiLearn())
            window->toggleMidiLearn();
        View* panel = add("", window.get(), {100, 100, 400, 400}); // unnamed: never mappable
        View* knob = add("fil:cutoff", panel, {10, 20, 40, 30});
        if (c.focused) {
            window->_focusedView = knob;
            knob->_focused = true;
        } else {
            window->_focusedView = nullptr;
        }
        // This name-keyed hook replaces the one set above before drawing; only "fil:cutoff" gets
        // the table answer.
        window->_hooks.ccForParam = c.cc == -2 ? nullptr : +[](const std::string& name) {
            return name == "fil:cutoff" ? tableAnswer : -1;
        };
        window->drawTree(0.0);
        // The lines stay queued until `flush` at the end of the case, and the test relies on that
        // flush emptying the queue so the next case counts from zero.
        const auto& lines = graphics->lines();
        ASSERT_EQ(lines.size(), c.lines);
        if (!lines.empty()) {
            // The view's own outline at its absolute rectangle.
            const DeferredLine& top = lines[c.focused ? 4 : 0];
            EXPECT_EQ(top.x0, 110.0f);
            EXPECT_EQ(top.y0, 120.0f);
            EXPECT_EQ(top.x1, 150.0f);
            EXPECT_EQ(top.state.g, c.green);
            EXPECT_EQ(top.state.r, 1.0f - c.green);
        }
        if (c.focused) {
            EXPECT_EQ(lines[0].x0, 108.0f);
            EXPECT_EQ(lines[0].y0, 118.0f);
        }
        graphics->flush();
    }
    // A second toggle switches the mode off.
    window->toggleMidiLearn();
    EXPECT_FALSE(window->midiLearn());
}

// `doLayout` builds a 64 x 32 canvas; widening the frame without a rebuild draws the same image
// stretched to 128 wide, with the view's alpha carried into the quad state.
TEST_F(ViewDraw, DefaultDrawQueuesTheImageScaledToTheView)
{
    View* plain = add<View>("plain", window.get(), {10, 20, 64, 32});
    plain->_needsLayout = true;
    window->doLayout();
    ASSERT_NE(plain->_image, nullptr);
    EXPECT_EQ(plain->_image->width(), 64);
    EXPECT_EQ(plain->_image->height(), 32);
    plain->_frame.w = 128; // drawn stretched until the next rebuild
    plain->setAlpha(0.5f);
    window->drawTree(0.0);
    ASSERT_EQ(graphics->images().size(), 1u);
    const DeferredImage& quad = graphics->images()[0];
    EXPECT_EQ(quad.x, 10.0f);
    EXPECT_EQ(quad.y, 20.0f);
    EXPECT_EQ(quad.width, 128.0f);
    EXPECT_EQ(quad.height, 32.0f);
    EXPECT_EQ(quad.state.a, 0.5f);

    // A rebuild after the resize replaces the canvas with one of the new size.
    plain->_needsLayout = true;
    window->doLayout();
    EXPECT_EQ(plain->_image->width(), 128);
}

// Clears the picture cache first so textures cached by earlier tests are not counted.
TEST_F(ViewDraw, PlainViewsAlikeShareOnePictureUntilTheLastGoes)
{
    viewPictureCache().forgetContext();
    View* a = add<View>("a", window.get(), {0, 0, 64, 32});
    View* b = add<View>("b", window.get(), {100, 0, 64, 32});
    View* red = add<View>("red", window.get(), {200, 0, 64, 32});
    red->_backgroundColor = ViewColor{1.0f, 0.0f, 0.0f};
    View* hidden = add<View>("hidden", window.get(), {300, 0, 64, 32});
    hidden->_backgroundColor = ViewColor{0.0f, 0.0f, 1.0f};
    hidden->setAlpha(0.0f);
    for (View* v : {a, b, red, hidden})
        v->_needsLayout = true;
    // Counts `GL_TRIANGLE_FAN` draws; each one is the single rounded-rectangle fill that paints a
    // picture.
    auto fans = [this] {
        size_t n = 0;
        for (const GlCall& call : recorder.callsNamed("drawArrays"))
            n += call.args[0] == double(GL_TRIANGLE_FAN) ? 1 : 0;
        return n;
    };
    recorder.reset();
    window->doLayout();
    ASSERT_TRUE(a->_image && b->_image && red->_image);
    EXPECT_EQ(a->_image->texture(), b->_image->texture());
    EXPECT_NE(a->_image->texture(), red->_image->texture());
    EXPECT_EQ(a->_image->width(), 64);
    EXPECT_EQ(a->_image->height(), 32);
    // Three pictures made, not four; none painted before it is drawn.
    EXPECT_EQ(recorder.countNamed("texImage2D"), 3u);
    EXPECT_EQ(fans(), 0u);
    // Drawn: each shown picture is painted once (one rounded-rectangle fill), the hidden one never.
    window->drawTree(0.0);
    EXPECT_EQ(fans(), 2u);
    // A second frame paints nothing new, because each picture is painted once.
    window->drawTree(0.0);
    EXPECT_EQ(fans(), 2u);
    // Three visible quads per frame over two frames with no flush between them gives 6; the hidden
    // view queues none.
    ASSERT_EQ(graphics->images().size(), 6u);
    EXPECT_EQ(graphics->images()[0].texture, a->_image->texture());

    // A view repainted in another colour takes another picture; the others keep theirs.
    Texture* shared = a->_image->texture();
    // Now the same size and colour as `red`, so `b` moves onto `red`'s picture.
    b->_backgroundColor = ViewColor{1.0f, 0.0f, 0.0f};
    b->_needsLayout = true;
    window->doLayout();
    EXPECT_EQ(b->_image->texture(), red->_image->texture());
    EXPECT_EQ(a->_image->texture(), shared);

    // The texture goes with its last user.
    recorder.reset();
    red->removeFromParent();
    // The count is checked only after the view is both detached and destroyed.
    std::erase_if(owned, [red](const std::unique_ptr<View>& v) { return v.get() == red; });
    EXPECT_EQ(recorder.countNamed("deleteTextures"), 0u);
    b->removeFromParent();
    std::erase_if(owned, [b](const std::unique_ptr<View>& v) { return v.get() == b; });
    // Only after `b` is gone does the texture it shared with `red` have no user left.
    EXPECT_EQ(recorder.countNamed("deleteTextures"), 1u);
    EXPECT_EQ(viewPictureCache().textureCount(), 2); // a's and the hidden view's
}

TEST_F(ViewDraw, RebuildBudgetAfterStartUp)
{
    bool initDone = false;
    // The window keeps a pointer to this flag, so setting it to true later changes the budget
    // without registering it again.
    window->setInitDoneFlag(&initDone);

    // Before start-up is done there is no limit.
    std::vector<LoadProbe*> early;
    for (int i = 0; i < 8; ++i) {
        early.push_back(add<LoadProbe>("early", window.get(), {0, 0, 8, 8}));
        early.back()->_needsLayout = true;
    }
    window->doLayout();
    for (LoadProbe* v : early)
        EXPECT_EQ(v->loads, 1);
    owned.clear();
    window->_children.clear();

    // From here each frame rebuilds at most five flagged views. In the first case five leaves
    // load, the parent is reached and counted as the sixth, and its children are not reached
    // (counted 6). In the second case four leaves and the parent load, and both children are
    // reached over the budget (counted 7).
    initDone = true;
    struct Case {
        const char* what;
        int leavesBefore; // flagged views before the flagged parent
        std::vector<int> firstFrameLoads; // leaves..., parent, child1, child2
        std::vector<int> secondFrameLoads;
        int counted; // every flagged view reached counts, also the ones over the budget
    };
    const Case cases[] = {
        {"six flagged views: five, then one", 5, {1, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, 6},
        {"a parent within the budget, its children over it", 4, {1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owned.clear();
        window->_children.clear();
        std::vector<LoadProbe*> all;
        for (int i = 0; i < c.leavesBefore; ++i)
            all.push_back(add<LoadProbe>("leaf", window.get(), {0, 0, 8, 8}));
        LoadProbe* parent = add<LoadProbe>("parent", window.get(), {0, 0, 8, 8});
        all.push_back(parent);
        all.push_back(add<LoadProbe>("child1", parent, {0, 0, 8, 8}));
        all.push_back(add<LoadProbe>("child2", parent, {0, 0, 8, 8}));
        for (LoadProbe* v : all)
            v->_needsLayout = true;

        window->render(0.0); // resets the counter, as every frame does
        window->doLayout();
        std::vector<int> loads;
        for (LoadProbe* v : all)
            loads.push_back(v->loads);
        std::vector<int> expected = c.firstFrameLoads;
        // A no-op for both cases, because each list already matches the number of views.
        expected.resize(all.size(), 0);
        EXPECT_EQ(loads, expected);
        EXPECT_EQ(window->_rebuildCount, c.counted);

        window->render(0.0);
        window->doLayout();
        loads.clear();
        for (LoadProbe* v : all)
            loads.push_back(v->loads);
        expected = c.secondFrameLoads;
        // Over the two frames every view has loaded exactly once.
        expected.resize(all.size(), 1);
        EXPECT_EQ(loads, expected);
        for (LoadProbe* v : all)
            EXPECT_FALSE(v->_needsLayout);
    }
}

namespace {

// A bundle folder in the temp directory holding one loose picture of 12 x 7 pixels.
struct TempBundle {
    // The process id in the folder name keeps concurrent test processes apart. The view later asks
    // for "graphics/Test/Picture.png", and the test relies on that path resolving to this
    // `Images/Test_Picture.png`.
    TempBundle()
    {
        root = std::filesystem::temp_directory_path() /
               ("tessaro_views_bundle_" + std::to_string(::getpid()));
        const auto dir = root / "assets" / "graphics" / "Images";
        std::filesystem::create_directories(dir);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 12;
        image.height = 7;
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(12 * 7 * 4, 200);
        // Writes 12 x 7 RGBA pixels with every channel at 200; `ok` is checked by the test rather
        // than aborting here.
        ok = png_image_write_to_file(&image, (dir / "Test_Picture.png").c_str(), 0, pixels.data(), 0,
                                     nullptr) != 0;
        setGfxBundleRoot(root.string() + "/");
    }
    ~TempBundle()
    {
        // Restores the bundle root before the folder is removed; the error_code overload means a
        // failed removal does not throw.
        setGfxBundleRoot(TESSARO_BUNDLE_DIR);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    bool ok = false;
};

} // namespace

// A view with an image path takes the picture's 12 x 7 size over its 100 x 100 frame and never
// calls `load`.
TEST_F(ViewDraw, PictureViewKeepsThePictureSizeAndIsNeverRepainted)
{
    TempBundle bundle;
    ASSERT_TRUE(bundle.ok);
    LoadProbe* icon = add<LoadProbe>("icon", window.get(), {5, 5, 100, 100});
    icon->_imagePath = "graphics/Test/Picture.png";
    icon->_needsLayout = true;
    window->doLayout();
    ASSERT_NE(icon->_image, nullptr);
    EXPECT_EQ(icon->_frame.w, 12.0f);
    EXPECT_EQ(icon->_frame.h, 7.0f);
    EXPECT_EQ(icon->loads, 0);

    // Resized by someone, then rebuilt: the picture's size wins again, still without a repaint.
    icon->_frame.w = 40;
    icon->_needsLayout = true;
    window->doLayout();
    EXPECT_EQ(icon->_frame.w, 12.0f);
    EXPECT_EQ(icon->loads, 0);

    // Same size, rebuilt: the picture is kept as it is.
    Image* picture = icon->_image;
    icon->_needsLayout = true;
    window->doLayout();
    // Rebuilding at the same size keeps the very same Image object.
    EXPECT_EQ(icon->_image, picture);
    EXPECT_EQ(icon->loads, 0);
}

namespace {

// The UI face from the bundle, else the system copy it is made from; empty when neither exists.

} // namespace

TEST_F(ViewDraw, MidiLearnLabelTextIsTheCcNumberOrDashesCentredOnTheView)
{
    const std::string face = uiFacePath();
    if (face.empty())
        GTEST_SKIP() << "no UI typeface installed (fonts-league-spartan)";
    TextFace* previousFonts = mainFontSet;
    FontSet fonts(1.0f, face);
    mainFontSet = &fonts;

    // Static so the capture-free hook lambda can read it.
    static int answer = 255;
    window->_hooks.ccForParam = [](const std::string& name) { return name == "fil:res" ? answer : -1; };
    window->toggleMidiLearn();
    View* knob = add("fil:res", window.get(), {200, 100, 80, 60});
    // With its own drawing off, the only quads queued are the label's two glyphs.
    knob->_drawSelf = false;

    struct Case {
        int cc;
        bool sameGlyphs; // "--" is two identical glyphs, "74" two different ones
    };
    for (const Case& c : {Case{255, true}, Case{74, false}}) {
        SCOPED_TRACE(c.cc);
        answer = c.cc;
        window->drawTree(0.0);
        const auto& quads = graphics->images();
        ASSERT_EQ(quads.size(), 2u);
        // "--" reuses one glyph, so both quads share texture coordinates; "74" does not.
        EXPECT_EQ(quads[0].u == quads[1].u && quads[0].v == quads[1].v, c.sameGlyphs);
        for (const DeferredImage& q : quads) {
            EXPECT_EQ(q.state.r, 1.0f);
            EXPECT_EQ(q.state.g, 0.0f);
        }
        // Centred: the glyphs lie around the view's centre (240, 130).
        const float left = quads[0].x;
        const float right = quads[1].x + quads[1].width;
        // The view's centre is (200 + 80 / 2, 100 + 60 / 2) = (240, 130); the glyph run must be
        // centred within 6 px horizontally, and the first glyph must overlap the band 120–140
        // vertically.
        EXPECT_NEAR((left + right) * 0.5f, 240.0f, 6.0f);
        EXPECT_LT(quads[0].y, 130.0f + 10.0f);
        EXPECT_GT(quads[0].y + quads[0].height, 130.0f - 10.0f);
        graphics->flush();
    }
    mainFontSet = previousFonts;
}
