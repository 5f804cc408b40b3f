// View tree operations: adding, detaching, searching by name, hit testing, value callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace {

// Owns every view it makes, so detaching or removing a view from the tree never frees it. The tree
// itself only ever sees raw pointers.
struct Tree {
    // With no parent the new view stays a root. The default frame is a 10 by 10 square at the
    // origin.
    View* make(const char* name, View* parent = nullptr, ViewRect frame = {0, 0, 10, 10})
    {
        // The view lives on the heap, so the pointer taken next stays valid when the vector grows
        // and moves its unique_ptrs.
        owned.push_back(std::make_unique<View>(frame));
        View* v = owned.back().get();
        v->_name = name;
        if (parent)
            parent->addChild(v);
        return v;
    }
    std::vector<std::unique_ptr<View>> owned;
};

} // namespace

// The second constructor argument is the alpha, 0.5 here. The clip frame takes the given width and
// the home frame the given y, while _spare starts at zero.
TEST(ViewTree, ConstructorDefaults)
{
    View v(ViewRect{1, 2, 30, 40}, 0.5f);
    EXPECT_EQ(v._clipFrame.w, 30.0f);
    EXPECT_EQ(v._homeFrame.y, 2.0f);
    EXPECT_EQ(v._spare.w, 0.0f);
    EXPECT_EQ(v.alpha(), 0.5f);
    EXPECT_EQ(v.value(), 0.0f);
    EXPECT_EQ(v._liveCount, 1);
    EXPECT_TRUE(v._touchEnabled);
    EXPECT_TRUE(v._drawSelf);
    EXPECT_TRUE(v._needsLayout);
    EXPECT_EQ(v._cornerRadius, 4.0f);
    EXPECT_EQ(v._fontSize, 15.0f);
    EXPECT_EQ(v._backgroundColor.r, 0.175f);
    EXPECT_EQ(v._textCursor, -1);
    EXPECT_EQ(v._image, nullptr);
}

// The search visits a view's children, each subtree in full and in list order, before the view
// itself. So a match deep under the first child wins over a later sibling and over the start view.
TEST(ViewTree, FindByNameOrderWithDuplicateNames)
{
    // root "x"
    //   a            <- its subtree is searched first
    //     a1
    //       deep "x" <- found first
    //   b "x"
    Tree t;
    View* root = t.make("x");
    View* a = t.make("a", root);
    View* a1 = t.make("a1", a);
    View* deep = t.make("x", a1);
    View* b = t.make("x", root);

    EXPECT_EQ(root->findByName("x"), deep);
    // Passing b as the second argument makes the search return b itself, ahead of deep.
    EXPECT_EQ(root->findByName("x", b), b);
    EXPECT_EQ(root->findByName("a1"), a1);
    EXPECT_EQ(root->findByName("missing"), nullptr);

    // Without the deep one, the later sibling beats the start view itself.
    deep->removeFromParent();
    EXPECT_EQ(root->findByName("x"), b);
    b->removeFromParent();
    // Only when no descendant matches is the start view's own name taken.
    EXPECT_EQ(root->findByName("x"), root);
}

// Detaching clears the child lists of the detached view and of every view below it, and nulls
// their parents. Re-adding the view therefore brings back an empty subtree.
TEST(ViewTree, DetachEmptiesEverySubtreeListAndReaddingShowsNoChildren)
{
    Tree t;
    View* root = t.make("root");
    View* panel = t.make("panel", root);
    View* row = t.make("row", panel);
    View* knob = t.make("knob", row);

    panel->detachFromTree();
    EXPECT_EQ(panel->_parent, nullptr);
    EXPECT_TRUE(root->_children.empty());
    EXPECT_TRUE(panel->_children.empty());
    EXPECT_TRUE(row->_children.empty());
    EXPECT_EQ(row->_parent, nullptr);
    EXPECT_EQ(knob->_parent, nullptr);

    // addChild hands back the view it was given.
    EXPECT_EQ(root->addChild(panel), panel);
    EXPECT_EQ(panel->_parent, root);
    EXPECT_TRUE(panel->_children.empty());
    // knob is still alive, owned by the Tree, but nothing in the tree points to it any more.
    EXPECT_EQ(root->findByName("knob"), nullptr);
}

// removeFromParent answers false both without a parent and when the parent does not list the view.
// In the second case _parent is left set.
TEST(ViewTree, RemoveFromParentRefusesWhenNotListed)
{
    Tree t;
    View* root = t.make("root");
    View* orphan = t.make("orphan");
    EXPECT_FALSE(orphan->removeFromParent());

    View* child = t.make("child", root);
    // Clearing the list directly makes the parent pointer and the parent's list disagree.
    root->_children.clear(); // parent set but not listed
    EXPECT_FALSE(child->removeFromParent());
    EXPECT_EQ(child->_parent, root);

    View* listed = t.make("listed", root);
    EXPECT_TRUE(listed->removeFromParent());
    EXPECT_EQ(listed->_parent, nullptr);
    // The first removal nulled _parent, so a repeat has nothing to remove from.
    EXPECT_FALSE(listed->removeFromParent());
}

// Points are local, so (0, 0) hits although the frame sits at (50, 50). Edges count as inside:
// (20, 10) hits a 20 by 10 frame, but (20.01, 5) misses. With _useHomeFrame the 40 by 40 home size
// is used instead, so (40, 40) hits and (40.5, 1) misses.
TEST(ViewTree, HitTestEdgesInclusiveAndHomeFrame)
{
    View v(ViewRect{50, 50, 20, 10});
    v._homeFrame = {0, 0, 40, 40};
    struct Case {
        Point p;
        bool useHome;
        bool hit;
    };
    const Case cases[] = {
        {{0, 0}, false, true},     {{20, 10}, false, true},  {{20.01f, 5}, false, false},
        {{-0.01f, 5}, false, false}, {{5, 10.01f}, false, false}, {{30, 30}, false, false},
        {{30, 30}, true, true},    {{40, 40}, true, true},   {{40.5f, 1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y) + (c.useHome ? " home" : ""));
        // One view serves every case, so the flag is set again each time.
        v._useHomeFrame = c.useHome;
        EXPECT_EQ(v.hitTest(c.p), c.hit);
    }
}

// setValue writes the value before calling _callback, so the callback reads the new value, and it
// passes an empty string. storeValue and the value pointer reach the same stored field.
TEST(ViewTree, SetValueStoresThenCallsTheCallbackWithEmptyText)
{
    // Static so the capture-less lambda can reach it. It is cleared first so a repeated run starts
    // empty.
    static std::vector<std::pair<float, std::string>> calls;
    calls.clear();
    View v(ViewRect{0, 0, 1, 1});
    v.setValue(0.25f); // no callback: just stored
    EXPECT_EQ(v.value(), 0.25f);
    v._callback = [](View* view, const std::string& arg) { calls.emplace_back(view->value(), arg); };
    v.setValue(0.75f);
    ASSERT_EQ(calls.size(), 1u);
    // 0.75 was read inside the callback, which proves the store came before the call.
    EXPECT_EQ(calls[0].first, 0.75f);
    EXPECT_EQ(calls[0].second, "");
    v.storeValue(0.5f); // plain field write: no callback
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(v.valuePointer()->load(), 0.5f);
}
