// A window, a drawing context on the recording GL layer, the UI font when installed, a
// temporary documents folder and a user-defaults store inside it: enough to touch and draw
// the list, popup and prompt widgets without a display.
#pragma once

#include <memory>
#include <string>

#include "support/TempDir.h"
#include "support/UiFace.h"

#include "font/FontSet.h"
#include "gfx/GlApi.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "gfx/Texture.h"
#include "platform/UserDefaults.h"
#include "ui/Window.h"

struct PopupRig {
    PopupRig()
        : store(docs.file("defaults.txt"))
    {
        setGlApi(&recorder);
        sharedFramebuffer = 0;
        invalidateTextureBindCache();
        previousGraphics = mainGraphics;
        previousFonts = mainFontSet;
        previousWindow = mainWindow;
        graphics = std::make_unique<Graphics>(1024, 768);
        mainGraphics = graphics.get();
        const std::string face = uiFacePath();
        if (!face.empty()) {
            fonts = std::make_unique<FontSet>(1.0f, face);
            mainFontSet = fonts.get();
        } else {
            mainFontSet = nullptr;
        }
        mainWindow = nullptr;
        window = std::make_unique<Window>(1024, 768);
        window->_needsLayout = false;
        Layout::init(1);
        setUserDefaultsStore(&store);
    }
    ~PopupRig()
    {
        setUserDefaultsStore(nullptr);
        window.reset();
        mainWindow = previousWindow;
        mainFontSet = previousFonts;
        fonts.reset();
        mainGraphics = previousGraphics;
        graphics.reset();
        setGlApi(nullptr);
    }

    bool hasFont() const { return fonts != nullptr; }

    // Touches in window coordinates, through the window's routing.
    View* begin(float x, float y, double time = 0.0, int slot = 0)
    {
        return window->touchBegan(slot, time, Point{x, y}, TouchInfo{}, 1);
    }
    void move(float x, float y, double time = 0.0, int slot = 0)
    {
        window->touchMoved(slot, time, Point{x, y}, TouchInfo{});
    }
    void end(float x, float y, double time = 0.0, int slot = 0)
    {
        window->touchEnded(slot, time, Point{x, y}, TouchInfo{});
    }
    void tap(float x, float y, double time = 0.0)
    {
        begin(x, y, time);
        end(x, y, time);
    }

    // A timbre file: the WAV bytes do not matter to the lists.
    void timbre(const std::string& relative) const { docs.write("categories/" + relative, "RIFF"); }
    std::string categories() const { return docs.file("categories"); }

    TempDir docs;
    UserDefaultsStore store;
    RecordingGlApi recorder;
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<FontSet> fonts;
    std::unique_ptr<Window> window;
    Graphics* previousGraphics = nullptr;
    FontSet* previousFonts = nullptr;
    Window* previousWindow = nullptr;
};
