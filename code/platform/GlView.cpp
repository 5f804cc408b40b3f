// The GL view and its renderer.
#include "platform/GlView.h"

#include "AppInterface.h"
#include "gfx/Graphics.h"

GlView::GlView(GlSurface& surface, std::function<double()> clock)
    : _surface(surface), _clock(std::move(clock)) {}

bool GlView::createRenderer() {
  // Clearing the slots frees any slots held by touches from before the renderer started again.
  _slots.clear();
  if (!_surface.makeCurrent()) return false;
  _surface.bindFramebuffer();
  screenScale = _surface.scale();
  appInit(float(_surface.pointWidth()), float(_surface.pointHeight()));
  return true;
}

void GlView::layoutSubviews() { drawView(); }

void GlView::drawView() {
  _surface.makeCurrent();
  _surface.bindFramebuffer();
  appFrame(_clock());
  _surface.present();
  ++_framesDrawn;
}

void GlView::startAnimation() {
  // Returning early keeps the refresh count when the view is already animating.
  if (_animating) return;
  _animating = true;
  _refreshCount = 0;
}

void GlView::stopAnimation() { _animating = false; }

void GlView::setAnimationFrameInterval(int interval) {
  if (interval < 1) return;
  _frameInterval = interval;
  // Restarting resets the refresh count, so the first refresh after the change draws.
  if (_animating) {
    stopAnimation();
    startAnimation();
  }
}

void GlView::displayRefresh() {
  if (!_animating) return;
  // The count starts at 0, so the first refresh after a start draws. With an interval of 3,
  // refreshes 0, 3, 6, … draw.
  if (_refreshCount++ % _frameInterval == 0) drawView();
}

void GlView::touchBegan(uint64_t touchId, float x, float y, float pressure, float inclination,
                        bool stylus, int tapCount) {
  const int slot = _slots.acquire(touchId);
  if (slot < 0) return;  // all sixteen slots in use: this touch does not reach the core
  appTouchBegan(slot, _clock(), x, y, pressure, inclination, stylus, tapCount);
}

void GlView::touchMoved(uint64_t touchId, float x, float y, float pressure, float inclination,
                        bool stylus) {
  const int slot = _slots.find(touchId);
  // A touch dropped at its start has no slot, so its moves and its end are ignored too.
  if (slot < 0) return;
  appTouchMoved(slot, _clock(), x, y, pressure, inclination, stylus);
}

void GlView::touchEnded(uint64_t touchId, float x, float y, float pressure, float inclination,
                        bool stylus) {
  const int slot = _slots.find(touchId);
  if (slot < 0) return;
  appTouchEnded(slot, _clock(), x, y, pressure, inclination, stylus);
  // The slot is released only after appTouchEnded, so the core sees the same slot for the end.
  // Only then can a new touch take it.
  _slots.release(touchId);
}
