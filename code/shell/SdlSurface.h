// Desktop GL surface: an SDL2 window of fixed size in points with an OpenGL ES 1.1 context,
// drawing into the window's default framebuffer.
#pragma once

#include "shell/GlSurface.h"

#include <memory>

struct SDL_Window;
class RealGlApi;

class SdlSurface : public GlSurface {
 public:
  SdlSurface(int widthPoints, int heightPoints);
  ~SdlSurface() override;

  // Opens the window titled "Tessaro" (hidden until show) and its context. SDL video must be
  // initialised. False with `error` when either fails.
  bool create(std::string& error);
  void show();
  // Asks the swap to wait for the display; false when the driver refuses.
  bool enableVsync();

  bool makeCurrent() override;
  void bindFramebuffer() override;
  void present() override;
  void finish() override;
  int pointWidth() const override { return _w; }
  int pointHeight() const override { return _h; }
  int pixelWidth() const override { return _pixelW; }
  int pixelHeight() const override { return _pixelH; }
  float scale() const override { return _scale; }
  bool readPixels(std::vector<uint8_t>& rgba) override;

  SDL_Window* window() const { return _window; }
  uint32_t windowId() const;

 private:
  int _w, _h;
  int _pixelW = 0, _pixelH = 0;
  float _scale = 1.0f;
  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  std::unique_ptr<RealGlApi> _api;
};
