// Headless GL: an OpenGL ES 1.1 context on Mesa's surfaceless EGL platform, rendering into
// an offscreen framebuffer (colour renderbuffer) whose pixels can be read back. Used by the
// headless mode, screenshots and the pixel-level tests.
//
// Main thread only (the thread that calls create owns the context).
#pragma once

#include "gfx/GlApi.h"

#include <memory>
#include <string>
#include <vector>

class EglContext {
public:
    EglContext() = default;
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Opens the surfaceless display, makes an ES 1.1 context current, creates a width x height
    // RGBA framebuffer, binds it and installs this context's GlApi with setGlApi. False (with
    // error() telling why) when any step fails, e.g. no EGL display on this machine.
    bool create(int width, int height);
    // Makes the context current again and reinstalls its GlApi and framebuffer.
    bool makeCurrent();
    void destroy();

    // Ends a frame: the driver is told to draw it, and the call waits until the frame before it is
    // drawn, so at most one frame waits in the driver while the next one is built (the driver
    // would otherwise queue every draw without limit). With EGL_KHR_fence_sync; glFinish without.
    void endFrame();
    // Frames handed to the driver and perhaps not drawn yet: 0 or 1.
    int framesInFlight() const { return _frameFence != nullptr ? 1 : 0; }
    bool hasFrameFences() const { return _createSync != nullptr; }

    // RGBA pixels of the framebuffer, rows top to bottom (row 0 is the top of the screen).
    std::vector<unsigned char> readPixels();

    bool valid() const { return _context != nullptr; }
    int width() const { return _width; }
    int height() const { return _height; }
    unsigned framebuffer() const { return _framebuffer; }
    const std::string& error() const { return _error; }
    RealGlApi* glApi() const { return _api.get(); }

private:
    bool fail(const std::string& why);

    void dropFrameFence();

    void* _display = nullptr;
    void* _context = nullptr;
    void* _frameFence = nullptr; // EGLSyncKHR of the last ended frame
    // eglCreateSyncKHR, eglClientWaitSyncKHR, eglDestroySyncKHR; null without EGL_KHR_fence_sync.
    void* _createSync = nullptr;
    void* _clientWaitSync = nullptr;
    void* _destroySync = nullptr;
    unsigned _framebuffer = 0;
    unsigned _renderbuffer = 0;
    int _width = 0;
    int _height = 0;
    std::unique_ptr<RealGlApi> _api;
    std::string _error;
};
