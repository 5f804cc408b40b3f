// A drawing context over the recording GL layer for widget tests: pictures load from the
// built bundle, nothing needs a display. Restores the previous context when it goes.
#pragma once

#include "gfx/GlApi.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Texture.h"

#include <memory>

struct RecordingDraw {
    RecordingDraw(int width = 1366, int height = 1024)
    {
        setGlApi(&recorder);
        sharedFramebuffer = 0;
        invalidateTextureBindCache();
        previous = mainGraphics;
        graphics = std::make_unique<Graphics>(width, height);
        mainGraphics = graphics.get();
    }
    ~RecordingDraw()
    {
        mainGraphics = previous;
        graphics.reset();
        setGlApi(nullptr);
        sharedFramebuffer = 0;
        invalidateTextureBindCache();
    }
    RecordingDraw(const RecordingDraw&) = delete;
    RecordingDraw& operator=(const RecordingDraw&) = delete;

    RecordingGlApi recorder;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
};
