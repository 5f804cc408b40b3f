// Desktop GL surface: SDL2 window + OpenGL ES 1.1 context.
#include "shell/SdlSurface.h"

#include "gfx/GlApi.h"

#include <SDL.h>

namespace {
void* loadGlProc(const char* name) { return SDL_GL_GetProcAddress(name); }
}  // namespace

SdlSurface::SdlSurface(int widthPoints, int heightPoints) : _w(widthPoints), _h(heightPoints) {}

SdlSurface::~SdlSurface() {
  // This clears the global API only when it is this surface's, and does so before _api is freed,
  // so no pointer to a freed API stays current.
  if (currentGlApi() == _api.get()) setGlApi(nullptr);
  // The context is deleted before the window it was made for.
  if (_context) SDL_GL_DeleteContext(_context);
  if (_window) SDL_DestroyWindow(_window);
}

bool SdlSurface::create(std::string& error) {
  // ES 1.1 through EGL: GLX offers no ES 1 profile on most drivers.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // These attributes are set before the window and context are created, which read them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window is hidden until show(). Its size is in points, and ALLOW_HIGHDPI lets the drawable
  // be larger.
  _window = SDL_CreateWindow("Tessaro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _w, _h,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!_window) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  // If this fails, _window stays open until the destructor destroys it.
  _context = SDL_GL_CreateContext(_window);
  if (!_context) {
    error = std::string("cannot create an OpenGL ES 1.1 context: ") + SDL_GetError();
    return false;
  }
  int ww = 0, wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  SDL_GL_GetDrawableSize(_window, &_pixelW, &_pixelH);
  // Points stay the requested size; the drawable may be larger on a high-density screen.
  _scale = ww > 0 ? float(_pixelW) / float(ww) : 1.0f;
  _api = std::make_unique<RealGlApi>(&loadGlProc);
  // This surface's API becomes current as soon as creation succeeds.
  setGlApi(_api.get());
  return true;
}

void SdlSurface::show() {
  if (_window) SDL_ShowWindow(_window);
}

// SDL_GL_SetSwapInterval returns 0 on success.
bool SdlSurface::enableVsync() { return SDL_GL_SetSwapInterval(1) == 0; }

bool SdlSurface::makeCurrent() {
  if (!_window || !_context) return false;
  if (SDL_GL_MakeCurrent(_window, _context) != 0) return false;
  // The API is set again because another surface may have made its own current.
  setGlApi(_api.get());
  return true;
}

void SdlSurface::bindFramebuffer() {
  // Framebuffer 0 is the window's default, and it is bound only when framebuffer objects exist.
  if (_api && _api->hasFramebufferObjects()) gl().bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
}

void SdlSurface::present() {
  if (_window) SDL_GL_SwapWindow(_window);
}

void SdlSurface::finish() {
  if (_api) gl().finish();
}

bool SdlSurface::readPixels(std::vector<uint8_t>& rgba) {
  if (!_api) return false;
  // The buffer holds width x height x 4 bytes, e.g. 1024x768 gives 3145728.
  rgba.assign(size_t(_pixelW) * size_t(_pixelH) * 4, 0);
  gl().readPixels(0, 0, _pixelW, _pixelH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom to top.
  const size_t row = size_t(_pixelW) * 4;
  std::vector<uint8_t> line(row);
  // This swaps row y with row H-1-y. For H=5 it swaps 0 with 4 and 1 with 3, leaving row 2 in
  // place.
  for (int y = 0; y < _pixelH / 2; ++y) {
    uint8_t* a = rgba.data() + size_t(y) * row;
    uint8_t* b = rgba.data() + size_t(_pixelH - 1 - y) * row;
    std::copy(a, a + row, line.data());
    std::copy(b, b + row, a);
    std::copy(line.data(), line.data() + row, b);
  }
  return true;
}

// Returns 0 when no window was created.
uint32_t SdlSurface::windowId() const { return _window ? SDL_GetWindowID(_window) : 0; }
