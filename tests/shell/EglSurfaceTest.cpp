// The headless surface: every presented frame is ended, so a run cannot queue drawing in the
// driver faster than it is rasterised (memory would then follow the machine's speed).
#include "shell/EglSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/GlApi.h"

TEST(EglSurface, PresentEndsEveryFrame)
{
    EglSurface surface(64, 48, 1);
    std::string error;
    if (!surface.create(error))
        GTEST_SKIP() << "no headless GL context here: " << error;
    GlApi* own = currentGlApi();
    for (int frame = 0; frame < 3; ++frame) {
        own->clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        own->clear(GL_COLOR_BUFFER_BIT);
        RecordingGlApi recorder;
        setGlApi(&recorder);
        surface.present();
        setGlApi(own);
        if (surface.hasFrameFences()) {
            // Handed over with a fence; the frame before it was waited for.
            EXPECT_EQ(surface.framesInFlight(), 1) << "frame " << frame;
        } else {
            EXPECT_EQ(recorder.countNamed("finish"), 1u) << "frame " << frame;
        }
    }
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(surface.readPixels(rgba));
}
