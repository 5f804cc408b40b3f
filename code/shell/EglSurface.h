// Headless GL surface: an ES 1.1 context on Mesa's surfaceless EGL platform drawing into a
// framebuffer object; "present" keeps the frame for read-back and waits until it is drawn.
#pragma once

#include "shell/EglContext.h"
#include "shell/GlSurface.h"

class EglSurface : public GlSurface {
 public:
  // Points and pixels per point (1 or 2).
  EglSurface(int widthPoints, int heightPoints, int scale);

  // Creates the context and the framebuffer; false with `error` when EGL is not there.
  bool create(std::string& error);

  bool makeCurrent() override;
  void bindFramebuffer() override;
  // The headless swap: Mesa's software rasteriser copies every draw into its queue, and without
  // an end to each frame a run queues faster than it draws and grows without bound. Each frame
  // is ended (EglContext::endFrame: at most one frame waits in the driver), so memory is the
  // same however fast the machine is.
  void present() override;
  int framesInFlight() const { return _context.framesInFlight(); }
  bool hasFrameFences() const { return _context.hasFrameFences(); }
  void finish() override;
  int pointWidth() const override { return _w; }
  int pointHeight() const override { return _h; }
  int pixelWidth() const override { return _w * _scale; }
  int pixelHeight() const override { return _h * _scale; }
  float scale() const override { return float(_scale); }
  bool readPixels(std::vector<uint8_t>& rgba) override;

 private:
  int _w, _h, _scale;
  EglContext _context;
};
