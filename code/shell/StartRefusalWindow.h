// A start that cannot go on (another Tessaro owns the documents folder), told in a small window
// of the app's own: the title, the message wrapped to fit the screen, and an OK button, drawn
// with the bundle's typeface (FreeType into the window's pixels: no GL, nothing cached, nothing
// written). It closes on OK, Return, Escape or the window's close. Main thread, SDL video
// initialised.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The window's layout in pixels for a screen area of screenWidth x screenHeight, the title and
// message measured with the given widths (pixels at the title's and the message's size).
struct RefusalLayout {
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
        bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };
    int width = 0, height = 0;
    std::vector<std::string> titleLines, lines;
    int titleTop = 0, titlePitch = 0; // the first title line's top and the title's line pitch
    int messageTop = 0, messagePitch = 0;
    Box button;
};
using PixelWidth = std::function<int(const std::string& text)>;
RefusalLayout layoutRefusal(const std::string& title, const std::string& message, int screenWidth, int screenHeight,
                            const PixelWidth& titleWidth, int titlePitch, const PixelWidth& messageWidth,
                            int messagePitch);

// The message with line breaks that keep the toolkit's message box inside a screen screenWidth
// pixels wide (its typeface is not ours: its width is estimated generously).
std::string wrapForToolkitBox(const std::string& message, int screenWidth);

// Shows the window and waits until it is closed: true. False (nothing shown) when the face at
// facePath cannot be read or the window cannot be made; the caller then tells it otherwise.
bool showStartRefusalWindow(const std::string& title, const std::string& message, const std::string& facePath);
