// Headless GL surface over the EGL context.
#include "shell/EglSurface.h"

// Wraps EglContext as a GlSurface measured in points, with the pixel size equal to points times
// scale; create must succeed before the other calls do any work.
EglSurface::EglSurface(int widthPoints, int heightPoints, int scale)
    : _w(widthPoints), _h(heightPoints), _scale(scale) {}

bool EglSurface::create(std::string& error) {
  if (!_context.create(pixelWidth(), pixelHeight())) {
    error = _context.error();
    return false;
  }
  return true;
}

bool EglSurface::makeCurrent() { return _context.makeCurrent(); }

void EglSurface::bindFramebuffer() {
  // Before a successful create, this call and finish do nothing.
  if (_context.valid()) gl().bindFramebuffer(GL_FRAMEBUFFER_OES, _context.framebuffer());
}

void EglSurface::present() { _context.endFrame(); }

void EglSurface::finish() {
  if (_context.valid()) gl().finish();
}

bool EglSurface::readPixels(std::vector<uint8_t>& rgba) {
  if (!_context.valid()) return false;
  std::vector<unsigned char> px = _context.readPixels();
  // A buffer of any other size reports failure and leaves rgba untouched.
  if (px.size() != size_t(pixelWidth()) * size_t(pixelHeight()) * 4) return false;
  rgba.assign(px.begin(), px.end());
  return true;
}
