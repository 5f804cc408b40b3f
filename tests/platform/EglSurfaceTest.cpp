// The headless surface: every presented frame is finished, so a run cannot queue drawing in the
// driver faster than it is rasterised (memory would then follow the machine's speed).
#include "platform/EglSurface.h"

#include <gtest/gtest.h>

#include <string>

#include "gfx/GlApi.h"

TEST(EglSurface, PresentFinishesTheFrame)
{
    EglSurface surface(64, 48, 1);
    std::string error;
    if (!surface.create(error))
        GTEST_SKIP() << "no headless GL context here: " << error;
    GlApi* real = currentGlApi();
    RecordingGlApi recorder;
    setGlApi(&recorder);
    surface.present();
    setGlApi(real);
    EXPECT_EQ(recorder.countNamed("finish"), 1u);
}
