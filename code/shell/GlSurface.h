// The GL surface the renderer draws into: the SDL window's default framebuffer on a desktop,
// an EGL framebuffer object headless. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GlSurface {
 public:
  virtual ~GlSurface() = default;

  // Makes the surface's OpenGL ES 1.1 context current (and its GL call layer installed).
  virtual bool makeCurrent() = 0;
  // Binds the framebuffer that frames are drawn into.
  virtual void bindFramebuffer() = 0;
  // Shows the drawn frame (swap, or keep it for read-back).
  virtual void present() = 0;
  // Finishes all pending drawing commands.
  virtual void finish() = 0;

  // Size in points (the core's coordinates) and in pixels; scale = pixels per point.
  virtual int pointWidth() const = 0;
  virtual int pointHeight() const = 0;
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
  virtual float scale() const = 0;

  // The pixels of the last presented frame, RGBA, top row first.
  virtual bool readPixels(std::vector<uint8_t>& rgba) = 0;
};
