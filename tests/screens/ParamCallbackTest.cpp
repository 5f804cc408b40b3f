// The generic parameter binding: widget value to engine base target.
#include "screens/ParamCallback.h"

#include "dsp/SmoothedParam.h"
#include "dsp/Synth.h"
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Views of earlier tests may have held the addresses of this test's views.
struct ParamCallbackTest : ::testing::Test {
    ParamCallbackTest() { clearParamBindings(); }
};

View* boundView(WidgetHarness& h, const std::string& name)
{
    View* view = h.add<View>(ViewRect{0, 0, 10, 10}, name);
    EXPECT_TRUE(bindParamView(view)) << name;
    view->_callback = paramCallback;
    return view;
}

} // namespace

TEST_F(ParamCallbackTest, MapsTheWidgetValueIntoTheParameterRange)
{
    struct Case {
        const char* name;
        float value;
        float target;
    };
    const Case cases[] = {
        {"fil:amt", 0.0f, -1.0f},  {"fil:amt", 0.5f, 0.0f},    {"fil:amt", 0.75f, 0.125f},
        {"fil:amt", 1.0f, 1.0f},   {"scl:glide", 0.0f, 1.0f},  {"scl:glide", 1.0f, 400.0f},
        {"fil:drive", 0.5f, 1.0f}, {"fil:drive", 1.7f, 8.0f},  {"fil:drive", NAN, 0.0f},
        {"scl:glide", -3.0f, 1.0f}, {"amp:drive", 0.5f, 0.2f},
    };
    for (const Case& c : cases) {
        WidgetHarness h;
        View* view = boundView(h, c.name);
        view->setValue(c.value);
        const SmoothedParam* p = h.synth().param(c.name);
        EXPECT_NEAR(p->baseTarget(), c.target, 1e-5f) << c.name << " at " << c.value;
        EXPECT_NEAR(p->lane(0).target, c.target, 1e-5f) << c.name << " at " << c.value;
        EXPECT_FALSE(std::isnan(p->normalisedValue())) << c.name;
    }
}

TEST_F(ParamCallbackTest, DriveAlsoMovesFeedFromTheSamePosition)
{
    WidgetHarness h;
    View* drive = boundView(h, "amp:drive");
    drive->setValue(0.5f);
    EXPECT_NEAR(h.synth().param("amp:drive")->baseTarget(), 0.2f, 1e-6f);
    EXPECT_NEAR(h.synth().param("amp:feed")->baseTarget(), 0.075f, 1e-6f);
    // Only the drive knob carries the feed along.
    View* cutoff = boundView(h, "fil:cutoff");
    cutoff->setValue(1.0f);
    EXPECT_NEAR(h.synth().param("amp:feed")->baseTarget(), 0.075f, 1e-6f);
}

TEST_F(ParamCallbackTest, ParameterIsResolvedWhenTheWidgetIsBound)
{
    WidgetHarness h;
    View* view = boundView(h, "del:mix");
    EXPECT_EQ(boundParam(view), h.synth().param("del:mix"));
    // A later name change does not re-route the widget: the lookup happened at the binding.
    view->_name = "del:feed";
    view->setValue(1.0f);
    EXPECT_FLOAT_EQ(h.synth().param("del:mix")->baseTarget(), 1.0f);
    EXPECT_FLOAT_EQ(h.synth().param("del:feed")->baseTarget(), 0.0f);
    // A view without a parameter of its name does not bind, and its callback changes nothing.
    View* stray = h.add<View>(ViewRect{0, 0, 10, 10}, "no:such");
    EXPECT_FALSE(bindParamView(stray));
    stray->_callback = paramCallback;
    stray->setValue(1.0f);
    EXPECT_EQ(boundParam(stray), nullptr);
}

TEST_F(ParamCallbackTest, SetsARampOfOneBlockTowardTheTarget)
{
    WidgetHarness h;
    View* view = boundView(h, "del:feed");
    const SmoothedParam* p = h.synth().param("del:feed");
    const float before = p->lane(0).value;
    view->setValue(0.5f);
    EXPECT_FALSE(p->modulated());
    EXPECT_FLOAT_EQ(p->normalisedValue(), 0.5f);
    EXPECT_FLOAT_EQ(p->lane(0).value, before); // the audio thread moves it, not the callback
}
