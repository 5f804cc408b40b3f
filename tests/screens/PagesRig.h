// The whole app launched headless inside the test on one screen (the parameter: 1024 or 1366
// points wide), driven through the shell's touch commands and frames, with the audio of the
// frames it runs captured. A process fixes its screen at the first launch: a case for the
// other screen skips (ctest runs each case in a process of its own).
#pragma once

#include "App.h"
#include "app/HeadlessRig.h"
#include "gfx/Layout.h"
#include "shell/HeadlessScript.h"
#include "platform/OfflineAudioDevice.h"
#include "ui/HTabGroup.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

class PagesRig : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ProgramOptions options;
        options.widthPoints = GetParam();
        options.heightPoints = GetParam() == 1366 ? 1024 : 768;
        rig.factoryPresets = false; // the builders' own start values
        LAUNCH_OR_SKIP(rig, options);
        if (Layout::instance()->screenWidth() != GetParam())
            GTEST_SKIP() << "an earlier launch in this process fixed the other screen";
        rig.runner->device().setCaptureSink([this](const float* samples, int frames) {
            if (capturing)
                captured.insert(captured.end(), samples, samples + 2 * frames);
        });
        for (View* child : mainWindow->_children)
            if (auto* bar = dynamic_cast<HTabGroup*>(child))
                tabBar = bar;
        ASSERT_NE(tabBar, nullptr);
    }

    void touch(ScriptOp op, int slot, Point p)
    {
        ScriptCommand c;
        c.op = op;
        c.count = slot;
        c.x = p.x;
        c.y = p.y;
        std::string error;
        ASSERT_TRUE(rig.runner->execute(c, error)) << error;
    }
    void frames(int n) { rig.runner->runFrames(n); }
    void tap(Point p, int slot = 0)
    {
        touch(ScriptOp::TouchBegin, slot, p);
        frames(1);
        touch(ScriptOp::TouchEnd, slot, p);
        frames(1);
    }
    void drag(Point from, Point to, int steps, int slot = 0)
    {
        touch(ScriptOp::TouchBegin, slot, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            touch(ScriptOp::TouchMove, slot, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            frames(1);
        }
        touch(ScriptOp::TouchEnd, slot, to);
        frames(1);
    }

    // The centre of tab slot i: the bar is cut into seven slots of (W + 20) / 7.
    Point tabCentre(int i) const
    {
        const ViewRect& f = tabBar->_frame;
        return {f.x + (float(i) + 0.5f) * (f.w + 20.0f) / 7.0f, f.y + tabBar->band() / 2.0f};
    }
    static Point centreOf(const View* v)
    {
        const Point o = v->absoluteOrigin();
        return {o.x + v->_frame.w / 2.0f, o.y + v->_frame.h / 2.0f};
    }

    // Audio of `n` frames of the display, left channel.
    std::vector<float> record(int n)
    {
        captured.clear();
        capturing = true;
        frames(n);
        capturing = false;
        std::vector<float> left;
        for (size_t i = 0; i < captured.size(); i += 2)
            left.push_back(captured[i]);
        return left;
    }
    static double rms(const std::vector<float>& x)
    {
        double sum = 0;
        for (float v : x)
            sum += double(v) * v;
        return x.empty() ? 0.0 : std::sqrt(sum / double(x.size()));
    }
    // The share of the signal's energy in its sample-to-sample changes: higher is brighter.
    static double brightness(const std::vector<float>& x)
    {
        std::vector<float> d;
        for (size_t i = 1; i < x.size(); ++i)
            d.push_back(x[i] - x[i - 1]);
        const double level = rms(x);
        return level > 0 ? rms(d) / level : 0.0;
    }

    HeadlessRig rig;
    HTabGroup* tabBar = nullptr;
    std::vector<float> captured;
    bool capturing = false;
};

inline std::string screenName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 1366 ? "Large" : "Small";
}
