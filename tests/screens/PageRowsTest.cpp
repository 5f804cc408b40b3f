// Page rows: a widget made from its row, in the order a builder relies on.
#include "screens/PageRows.h"

#include "dsp/SmoothedParam.h"
#include "dsp/Synth.h"
#include "gfx/Layout.h"
#include "screens/ParamCallback.h"
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What happened to the row's view, in order.
std::string steps;

// Records whether the callback is already attached when the settings function runs.
void noteSettings(View* v) { steps += "settings(cb=" + std::string(v->_callback ? "set" : "none") + ") "; }
// Logs the value times 10 as an int, so the start value 0.3f logs as 3.
void noteCallback(View* v, const std::string&) { steps += "callback(" + std::to_string(int(v->value() * 10)) + ") "; }
void noteAfter(View*) { steps += "after "; }

} // namespace

TEST(PageRows, CallbackIsAttachedBeforeTheStartValue)
{
    Layout::init(1);
    WidgetHarness h;
    steps.clear();
    // Fields in order: maker, name, rect, settings, callback, start value, after.
    const PageRow row{make<View>, "x:y", rectOf(55), noteSettings, noteCallback, 0.3f, noteAfter};
    View* view = makeRow(row, &h.window());
    // Settings runs before the callback is attached, the callback then fires with the start value,
    // and the after hook runs last.
    EXPECT_EQ(steps, "settings(cb=none) callback(3) after ");
    EXPECT_EQ(view->name(), "x:y");
    EXPECT_EQ(view->parent(), &h.window());
    const LayoutRect r = Layout::instance()->rect(55);
    EXPECT_FLOAT_EQ(view->_frame.x, r.x);
    EXPECT_FLOAT_EQ(view->_frame.w, r.width);
    // The view is detached before deletion so the window holds no pointer to freed memory.
    view->removeFromParent();
    delete view;
}

TEST(PageRows, RowsMakeWidgetsInOrderAndBindTheirParameters)
{
    Layout::init(1);
    WidgetHarness h;
    // Bindings are cleared so that entries left by other tests cannot answer boundParam.
    clearParamBindings();
    const PageRow rows[] = {
        {make<View>, "fil:cutoff", rectOf(55), nullptr, paramCallback, 0.1f},
        {make<View>, "amp:drive", pointOf(24, 42, 42), nullptr, paramCallback, 0.5f},
        {make<View>, "", frameOf(1, 2, 3, 4)}, // no start value: the constructor's stands
    };
    View* panel = h.add<View>(ViewRect{0, 0, 100, 100});
    const std::vector<View*> views = addRows(panel, rows);
    // addRows returns the views in row order, matching the panel's children.
    ASSERT_EQ(panel->_children, views);
    // A start value of 0.1, cubed, gives 0.001.
    EXPECT_NEAR(h.synth().param("fil:cutoff")->baseTarget(), 0.001f, 1e-6f); // cubic
    // Setting the drive row also sets the follower amp:feed, which reads 0.075 for a drive of 0.5.
    EXPECT_NEAR(h.synth().param("amp:feed")->baseTarget(), 0.075f, 1e-6f);
    EXPECT_EQ(boundParam(views[0]), h.synth().param("fil:cutoff"));
    const Point p = Layout::instance()->point(24);
    EXPECT_FLOAT_EQ(views[1]->_frame.x, p.x);
    EXPECT_FLOAT_EQ(views[1]->_frame.h, 42.0f);
    EXPECT_FLOAT_EQ(views[2]->_frame.w, 3.0f);
    EXPECT_FLOAT_EQ(views[2]->value(), 0.0f);
    // The children are detached before they are deleted, so the panel keeps no freed pointers.
    panel->detachChildren();
    for (View* v : views)
        delete v;
}
