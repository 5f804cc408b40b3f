#include "shell/StartRefusalWindow.h"

#include "font/TextRaster.h"
#include "ui/AlertMessage.h"
#include "util/StopPoint.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPadding = 20;         // around the text and below the button
constexpr int kPreferredWidth = 560; // a short message box, not a banner
constexpr int kScreenMargin = 24;    // kept free on each side of the screen
constexpr int kNarrowest = 160;
constexpr int kTitleGap = 8;
constexpr int kButtonGap = 16;
constexpr int kButtonWidth = 96, kButtonHeight = 36;
// The app's own sizes (points; one pixel each here): the title's and the message's.
constexpr int kTitleSize = 20, kMessageSize = 15;

// The app's colours: black ground, the page's dark green for the frame, white title, green
// text, the buttons' green with black writing.
constexpr uint32_t kGround = 0x000000, kFrame = 0x008000, kTitle = 0xFFFFFF, kText = 0x00E600;
constexpr uint32_t kButton = 0x00B300, kButtonPressed = 0x00E600, kButtonText = 0x000000;

// The toolkit box's typeface is unknown: a wide guess per character keeps its lines short.
constexpr int kToolkitCharWidth = 8;
constexpr int kToolkitLongestLine = 640;

std::vector<std::string> wrapped(const std::string& text, int room, const PixelWidth& width)
{
    return wrapMessage(text, float(room), 0, [&width](int, const std::string& s) { return float(width(s)); });
}

} // namespace

RefusalLayout layoutRefusal(const std::string& title, const std::string& message, int screenWidth, int screenHeight,
                            const PixelWidth& titleWidth, int titlePitch, const PixelWidth& messageWidth,
                            int messagePitch)
{
    RefusalLayout l;
    l.width = std::max(std::min(kPreferredWidth, screenWidth - 2 * kScreenMargin), std::min(screenWidth, kNarrowest));
    const int room = l.width - 2 * kPadding;
    l.titleLines = wrapped(title, room, titleWidth);
    l.lines = wrapped(message, room, messageWidth);
    l.titlePitch = titlePitch;
    l.messagePitch = messagePitch;
    l.titleTop = kPadding;
    l.messageTop = l.titleTop + int(l.titleLines.size()) * titlePitch + kTitleGap;
    auto place = [&l] {
        l.button = {(l.width - kButtonWidth) / 2, l.messageTop + int(l.lines.size()) * l.messagePitch + kButtonGap,
                    kButtonWidth, kButtonHeight};
        l.height = l.button.y + l.button.h + kPadding;
    };
    place();
    // A screen too low for the whole message: the lines that do not fit give way to "...".
    const int tallest = std::max(screenHeight - 2 * kScreenMargin, 0);
    while (l.height > tallest && l.lines.size() > 1) {
        l.lines.pop_back();
        std::string& last = l.lines.back();
        while (!last.empty() && messageWidth(last + kEllipsis) > room)
            last.pop_back();
        last += kEllipsis;
        place();
    }
    return l;
}

std::string wrapForToolkitBox(const std::string& message, int screenWidth)
{
    const int room = std::max(std::min(kToolkitLongestLine, screenWidth - 4 * kScreenMargin), 20 * kToolkitCharWidth);
    std::string out;
    for (const std::string& line :
         wrapped(message, room, [](const std::string& s) { return int(s.size()) * kToolkitCharWidth; })) {
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

namespace {

// The window with its drawing: the layout drawn once into a canvas, put on the window's
// surface whenever it is exposed.
class RefusalWindow {
public:
    RefusalWindow(TextRaster& titleFace, TextRaster& messageFace) : _titleFace(titleFace), _messageFace(messageFace) {}
    ~RefusalWindow()
    {
        if (_window)
            SDL_DestroyWindow(_window);
    }

    bool open(const std::string& title, const std::string& message)
    {
        SDL_Rect screen{0, 0, 1024, 768};
        if (SDL_GetDisplayUsableBounds(0, &screen) != 0) {
            SDL_DisplayMode mode;
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
                screen = {0, 0, mode.w, mode.h};
        }
        _layout = layoutRefusal(
            title, message, screen.w, screen.h, [this](const std::string& s) { return _titleFace.textWidth(s); },
            _titleFace.lineHeight(), [this](const std::string& s) { return _messageFace.textWidth(s); },
            std::max(_messageFace.lineHeight(), int(messageLinePitch(kMessageSize))));
        // X11 takes the pixels as they are; a GL renderer behind the window's surface would
        // only compile shaders for them. Other drivers have no surface without one.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _layout.width,
                                   _layout.height, SDL_WINDOW_HIDDEN);
        if (!_window)
            return false;
        SDL_SetWindowResizable(_window, SDL_FALSE);
        return SDL_GetWindowSurface(_window) != nullptr; // else nothing could be drawn in it
    }

    // Waits for OK, Return, Escape or the window's close (or a quit request).
    void run()
    {
        SDL_ShowWindow(_window);
        SDL_RaiseWindow(_window);
        present();
        SDL_Event e;
        while (SDL_WaitEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                return;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    return;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    present();
                // Drawn into the mapped window: what a test reads off the screen is there.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    stopPointForTests("refusal-exposed");
                break;
            case SDL_KEYDOWN:
                switch (e.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                case SDLK_ESCAPE:
                case SDLK_SPACE:
                    return;
                default:
                    break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && _layout.button.contains(e.button.x, e.button.y)) {
                    _pressed = true;
                    present();
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && _pressed) {
                    if (_layout.button.contains(e.button.x, e.button.y))
                        return;
                    _pressed = false; // slid off the button: nothing
                    present();
                }
                break;
            default:
                break;
            }
        }
    }

private:
    void paint(PixelCanvas& c)
    {
        const RefusalLayout& l = _layout;
        c.fill(0, 0, c.width, 2, kFrame);
        c.fill(0, c.height - 2, c.width, 2, kFrame);
        c.fill(0, 0, 2, c.height, kFrame);
        c.fill(c.width - 2, 0, 2, c.height, kFrame);
        for (std::size_t i = 0; i < l.titleLines.size(); ++i)
            _titleFace.draw(c, kPadding, l.titleTop + int(i) * l.titlePitch + _titleFace.ascent(), l.titleLines[i],
                            kTitle);
        for (std::size_t i = 0; i < l.lines.size(); ++i)
            _messageFace.draw(c, kPadding, l.messageTop + int(i) * l.messagePitch + _messageFace.ascent(), l.lines[i],
                              kText);
        const RefusalLayout::Box& b = l.button;
        c.fill(b.x, b.y, b.w, b.h, _pressed ? kButtonPressed : kButton);
        const std::string ok = "OK";
        const int baseline = b.y + (b.h + _titleFace.ascent()) / 2 - 1;
        _titleFace.draw(c, b.x + (b.w - _titleFace.textWidth(ok)) / 2, baseline, ok, kButtonText);
    }

    void present()
    {
        SDL_Surface* target = SDL_GetWindowSurface(_window);
        if (!target)
            return;
        PixelCanvas canvas(_layout.width, _layout.height, kGround);
        paint(canvas);
        SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormatFrom(canvas.pixels.data(), canvas.width, canvas.height, 32,
                                                                canvas.width * 4, SDL_PIXELFORMAT_RGB888);
        if (drawn) {
            SDL_BlitSurface(drawn, nullptr, target, nullptr);
            SDL_FreeSurface(drawn);
        }
        SDL_UpdateWindowSurface(_window);
    }

    TextRaster& _titleFace;
    TextRaster& _messageFace;
    SDL_Window* _window = nullptr;
    RefusalLayout _layout;
    bool _pressed = false;
};

} // namespace

bool showStartRefusalWindow(const std::string& title, const std::string& message, const std::string& facePath)
{
    TextRaster titleFace, messageFace;
    std::string error;
    if (!titleFace.load(facePath, kTitleSize, error) || !messageFace.load(facePath, kMessageSize, error))
        return false;
    RefusalWindow window(titleFace, messageFace);
    if (!window.open(title, message))
        return false;
    window.run();
    return true;
}
