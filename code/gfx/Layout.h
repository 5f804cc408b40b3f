// Layout: where each numbered interface element goes and which picture it uses, for the two
// fixed screen designs. Pure table look-ups; read-only after start-up, safe from any thread.
#pragma once

#include "gfx/Point.h"

#include <string>

// 0 = the 1366 x 1024 point screen (pictures with the "Pro_" prefix); 1 = 1024 x 768.
using DeviceClass = int;
// Element number 0 .. 219, the same on both screens.
using LayoutId = int;

struct LayoutRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

class Layout {
public:
    static constexpr int kNumIds = 220;

    explicit Layout(DeviceClass deviceClass) : _deviceClass(deviceClass) {}

    // Creates the one instance unless it exists (the first call wins).
    static void init(DeviceClass deviceClass);
    // The instance, or nullptr before init.
    static Layout* instance();

    DeviceClass deviceClass() const { return _deviceClass; }
    int screenWidth() const;
    int screenHeight() const;

    LayoutRect rect(LayoutId id) const;
    Point rectOrigin(LayoutId id) const;
    float rectX(LayoutId id) const;
    float rectY(LayoutId id) const;
    float rectWidth(LayoutId id) const;
    float rectHeight(LayoutId id) const;
    Point point(LayoutId id) const;
    float pointX(LayoutId id) const;
    float pointY(LayoutId id) const;
    std::string imagePath(LayoutId id) const;
    // Size of the XY pad on this screen relative to the small screen.
    Point padScale() const;
    // The pad scale of the layout in use; 1:1 before there is one.
    static Point currentPadScale();

private:
    DeviceClass _deviceClass;
};

// The instance's values, or zeros and "" before init (views built without a screen, in tests).
LayoutRect layoutRect(LayoutId id);
Point layoutPoint(LayoutId id);
std::string layoutImage(LayoutId id);

// Raw table access for checks: rect (x, y, w, h), pair (x, y), path; false when the id has no
// such entry on that class.
bool layoutTableRect(DeviceClass deviceClass, LayoutId id, LayoutRect& out);
bool layoutTablePoint(DeviceClass deviceClass, LayoutId id, Point& out);
bool layoutTablePath(DeviceClass deviceClass, LayoutId id, std::string& out);
