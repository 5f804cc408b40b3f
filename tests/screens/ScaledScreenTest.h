// A widget test on one screen (its device class and size in points) at one screen scale (1 or
// 2), for pages that must fit both: the widget harness of the screen's size with the UI
// typeface rasterised for the scale, as the app makes it. The typeface sits over the harness's
// GL layer (made after the harness, gone before it); the scale is put back when the test ends.
// A process fixes its screen at the first Layout::init: a case for the other screen skips there
// and runs again alone. A case skips where no UI typeface is installed.
//
//     class PortListFit : public ScaledScreenTest {};
//     TEST_P(PortListFit, ...) { WidgetHarness& h = harness(); ... }
//     INSTANTIATE_TEST_SUITE_P(BothScreens, PortListFit, bothScreensAtBothScales(), screenAndScaleName);
#pragma once

#include "font/FontSet.h"
#include "gfx/Graphics.h"
#include "gfx/Layout.h"
#include "gfx/TextFace.h"
#include "support/UiFace.h"
#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

struct Screen {
    DeviceClass deviceClass;
    int width, height; // points
};

// The parameter: the screen and the screen scale.
class ScaledScreenTest : public ::testing::TestWithParam<std::tuple<Screen, int>> {
protected:
    void SetUp() override
    {
        const auto [screen, scale] = GetParam();
        Layout::init(screen.deviceClass);
        if (Layout::instance()->deviceClass() != screen.deviceClass)
            GTEST_SKIP() << "an earlier test in this process fixed the other screen";
        const std::string face = uiFacePath();
        if (face.empty())
            GTEST_SKIP() << "no UI typeface installed";
        _previousScale = screenScale;
        _harness = std::make_unique<WidgetHarness>(screen.width, screen.height);
        screenScale = float(scale);
        _fonts = std::make_unique<FontSet>(float(scale), face);
        mainFontSet = _fonts.get();
    }
    void TearDown() override
    {
        _fonts.reset();
        if (_harness) {
            _harness.reset();
            screenScale = _previousScale;
        }
    }

    WidgetHarness& harness() { return *_harness; }

private:
    float _previousScale = 1.0f;
    std::unique_ptr<WidgetHarness> _harness;
    std::unique_ptr<FontSet> _fonts;
};

// The small screen (1024 x 768) and the large one (1366 x 1024), each at scales 1 and 2.
inline auto bothScreensAtBothScales()
{
    return ::testing::Combine(::testing::Values(Screen{1, 1024, 768}, Screen{0, 1366, 1024}), ::testing::Values(1, 2));
}

// A case's name: the screen's width and the scale, "1024Scale2".
inline std::string screenAndScaleName(const ::testing::TestParamInfo<std::tuple<Screen, int>>& info)
{
    return std::to_string(std::get<0>(info.param).width) + "Scale" + std::to_string(std::get<1>(info.param));
}
