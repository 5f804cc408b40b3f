// Headless OpenGL ES 1.1 on EGL's surfaceless platform with an offscreen framebuffer.
#include "shell/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace {
// Sets up and tears down a headless OpenGL ES 1.1 context on EGL's surfaceless Mesa platform,
// drawing into an offscreen RGBA renderbuffer attached to a framebuffer object. create runs in
// order: display, initialise, bind API, config, context, make current, GlApi, framebuffer. Any
// failed step goes through fail, which calls destroy, so the object is left empty. endFrame uses
// the fence entry points looked up in create to keep at most one frame pending, and falls back to
// glFinish without them. readPixels flips GL's bottom-up rows so that row 0 is the top. eglLoader
// resolves GL entry points through eglGetProcAddress.
void* eglLoader(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
}  // namespace

EglContext::~EglContext() { destroy(); }

bool EglContext::fail(const std::string& why)
{
    // destroy does not touch _error, so the reason stays readable through error() after the
    // cleanup.
    _error = why;
    destroy();
    return false;
}

bool EglContext::create(int width, int height)
{
    // A second create first releases the earlier context, so one object can be rebuilt at another
    // size.
    destroy();
    _error.clear();
    if (width <= 0 || height <= 0) {
        return fail("framebuffer size must be positive");
    }
    // Queried on EGL_NO_DISPLAY, this returns the client extensions, where the platform extension
    // is listed; null means client extensions are not supported at all.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions == nullptr || std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") == nullptr) {
        return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return fail("eglGetPlatformDisplayEXT is not available");
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        return fail("no surfaceless EGL display");
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        return fail("eglInitialize failed on the surfaceless display");
    }
    // Stored as soon as it is initialised, so that a later fail lets destroy release the context
    // on it.
    _display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return fail("eglBindAPI(EGL_OPENGL_ES_API) failed");
    }
    // A surface type of 0 asks for configs that need no window or pbuffer surface, since drawing
    // goes only to the framebuffer object.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        return fail("no EGL config for OpenGL ES 1");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return fail("eglCreateContext for OpenGL ES 1.1 failed");
    }
    _context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        return fail("eglMakeCurrent without a surface failed");
    }
    _api = std::make_unique<RealGlApi>(eglLoader);
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    if (displayExtensions != nullptr && std::strstr(displayExtensions, "EGL_KHR_fence_sync") != nullptr) {
        _createSync = reinterpret_cast<void*>(eglGetProcAddress("eglCreateSyncKHR"));
        _clientWaitSync = reinterpret_cast<void*>(eglGetProcAddress("eglClientWaitSyncKHR"));
        _destroySync = reinterpret_cast<void*>(eglGetProcAddress("eglDestroySyncKHR"));
        // All three are kept or none is: endFrame checks only _createSync before calling the wait
        // entry point too.
        if (!_createSync || !_clientWaitSync || !_destroySync) {
            _createSync = _clientWaitSync = _destroySync = nullptr;
        }
    }
    if (!_api->hasFramebufferObjects()) {
        return fail("the ES 1.1 context lacks GL_OES_framebuffer_object");
    }
    _width = width;
    _height = height;
    setGlApi(_api.get());
    GlApi& g = *_api;
    g.genRenderbuffers(1, &_renderbuffer);
    g.bindRenderbuffer(GL_RENDERBUFFER_OES, _renderbuffer);
    // The colour store is 4 bytes per pixel, e.g. 640x480 holds 1,228,800 bytes, the size
    // readPixels later copies out.
    g.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    g.genFramebuffers(1, &_framebuffer);
    g.bindFramebuffer(GL_FRAMEBUFFER_OES, _framebuffer);
    g.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, _renderbuffer);
    if (g.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        return fail("the offscreen framebuffer is incomplete");
    }
    // The new framebuffer starts opaque black, so a read before the first frame returns defined
    // pixels.
    g.viewport(0, 0, width, height);
    g.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    g.clear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool EglContext::makeCurrent()
{
    // _context is null before create, after a failed create and after destroy.
    if (_context == nullptr) {
        return false;
    }
    if (!eglMakeCurrent(static_cast<EGLDisplay>(_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(_context))) {
        return false;
    }
    setGlApi(_api.get());
    // Rebinds the offscreen framebuffer so that drawing after this call lands in it.
    _api->bindFramebuffer(GL_FRAMEBUFFER_OES, _framebuffer);
    return true;
}

void EglContext::endFrame()
{
    if (_context == nullptr) {
        return;
    }
    if (_createSync == nullptr) {
        // Without fences, glFinish waits for all queued work, so no frame stays in flight.
        gl().finish();
        return;
    }
    auto display = static_cast<EGLDisplay>(_display);
    auto createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(_createSync);
    auto clientWait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(_clientWaitSync);
    EGLSyncKHR fence = createSync(display, EGL_SYNC_FENCE_KHR, nullptr);
    if (fence == EGL_NO_SYNC_KHR) {
        // When no fence can be made, the finish has already completed the previous frame, so its
        // fence is dropped too.
        gl().finish();
        dropFrameFence();
        return;
    }
    // A zero wait with the flush bit hands this frame to the driver without waiting for it.
    clientWait(display, fence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, 0);
    if (_frameFence != nullptr) {
        // Blocks only on the previous frame; the new one stays queued, so framesInFlight reads 1
        // after each fenced frame.
        clientWait(display, static_cast<EGLSyncKHR>(_frameFence), 0, EGL_FOREVER_KHR);
    }
    dropFrameFence();
    _frameFence = fence;
}

void EglContext::dropFrameFence()
{
    // Without the destroy entry point the fence is only forgotten.
    if (_frameFence != nullptr && _destroySync != nullptr) {
        reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(_destroySync)(static_cast<EGLDisplay>(_display),
                                                                  static_cast<EGLSyncKHR>(_frameFence));
    }
    _frameFence = nullptr;
}

std::vector<unsigned char> EglContext::readPixels()
{
    std::vector<unsigned char> out;
    if (_context == nullptr) {
        return out;
    }
    // The size is computed in size_t so that a large width times height does not overflow int;
    // pack alignment 1 keeps the rows tightly packed.
    std::vector<unsigned char> raw(size_t(_width) * size_t(_height) * 4);
    _api->pixelStorei(GL_PACK_ALIGNMENT, 1);
    _api->finish();
    _api->readPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.resize(raw.size());
    const size_t row = size_t(_width) * 4;
    // GL returns rows bottom-up; with a height of 480, output row 0 takes raw row 479.
    for (int y = 0; y < _height; ++y) {
        std::memcpy(out.data() + size_t(y) * row, raw.data() + size_t(_height - 1 - y) * row, row);
    }
    return out;
}

void EglContext::destroy()
{
    auto display = static_cast<EGLDisplay>(_display);
    // The context is made current first, because deleting fences and GL objects acts on the
    // current context.
    if (_context != nullptr && display != nullptr) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(_context));
        dropFrameFence();
    }
    // Cleared even without a display, so that a recreated context without fence support falls back
    // to glFinish.
    _createSync = _clientWaitSync = _destroySync = nullptr;
    if (_context != nullptr && _api) {
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(_context))) {
            if (_framebuffer) _api->deleteFramebuffers(1, &_framebuffer);
            if (_renderbuffer) _api->deleteRenderbuffers(1, &_renderbuffer);
        }
    }
    _framebuffer = 0;
    _renderbuffer = 0;
    // Unhooks the global GlApi only if it is this one, leaving another context's api installed.
    if (currentGlApi() == _api.get() && _api) {
        setGlApi(nullptr);
    }
    if (display != nullptr) {
        // Releasing current first means the context is not destroyed while it is still bound to
        // this thread.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_context != nullptr) eglDestroyContext(display, static_cast<EGLContext>(_context));
        // The display is shared process-wide by EGL; it is not terminated here so that other
        // contexts on it stay valid.
    }
    _context = nullptr;
    _display = nullptr;
    _api.reset();
}
