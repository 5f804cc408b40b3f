// The widget harness with what the lists and popups read besides it: the UI font when
// installed, a temporary documents folder and a user-defaults store inside it. Touch helpers
// take the time stamp the touch carries (the harness's clock).
#pragma once

#include <memory>
#include <string>

#include "support/TempDir.h"
#include "support/WidgetHarness.h"

#include "gfx/Graphics.h"
#include "gfx/Layout.h"
#include "util/UserDefaults.h"
#include "ui/Window.h"

struct PopupRig {
    PopupRig()
        : store(docs.file("defaults.txt"))
    {
        _hasFont = h.loadFont();
        Layout::init(1);
        setUserDefaultsStore(&store);
    }
    ~PopupRig() { setUserDefaultsStore(nullptr); }

    bool hasFont() const { return _hasFont; }

    // Touches in window coordinates, posted and run through the window's routing.
    void begin(float x, float y, double time = 0.0, int slot = 0)
    {
        h.setTime(time);
        h.begin(Point{x, y}, slot);
    }
    void move(float x, float y, double time = 0.0, int slot = 0)
    {
        h.setTime(time);
        h.move(Point{x, y}, slot);
    }
    void end(float x, float y, double time = 0.0, int slot = 0)
    {
        h.setTime(time);
        h.end(Point{x, y}, slot);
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
    WidgetHarness h;
    Window* window = &h.window();
    Graphics* graphics = mainGraphics;

private:
    bool _hasFont = false;
};
