// The GL view and its renderer.
#include "shell/GlView.h"

#include "AppInterface.h"
#include "gfx/Graphics.h"
#include "ui/ViewPictureCache.h"

#include <cmath>

GlView::GlView(GlSurface& surface, std::function<double()> clock)
    : _surface(surface), _clock(std::move(clock)) {}

// Clears every touch slot before anything else, then returns false without calling into the core
// when the context cannot be made current. The scale is stored and the shared picture cache told
// to forget the old context before appInit runs, and the core receives the surface's size in
// points, not pixels.
bool GlView::createRenderer() {
  _slots.clear();
  if (!_surface.makeCurrent()) return false;
  _surface.bindFramebuffer();
  screenScale = _surface.scale();
  // Shared view pictures of an earlier context are no textures in this one.
  viewPictureCache().forgetContext();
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
  if (_animating) return;
  _animating = true;
  _refreshCount = 0;
}

void GlView::stopAnimation() { _animating = false; }

// Restarting the animation resets the refresh count, so the new interval takes effect with a frame
// on the very next refresh instead of partway through the old count.
void GlView::setAnimationFrameInterval(int interval) {
  if (interval < 1) return;
  _frameInterval = interval;
  if (_animating) {
    stopAnimation();
    startAnimation();
  }
}

// The count goes up on every refresh, and a frame is drawn when it is a multiple of the interval.
// With interval 2, refreshes 0, 2, 4… draw and 1, 3… skip.
void GlView::displayRefresh() {
  if (!_animating) return;
  if (_refreshCount++ % _frameInterval == 0) drawView();
}

void GlView::touchBegan(uint64_t touchId, float x, float y, const PenReading& pen, int tapCount) {
  const double time = _clock();
  // A touch whose end was lost still holds its slot: it is ended at its last stored point and its
  // slot freed, so the new begin gets a fresh entry.
  if (const int held = _slots.find(touchId); held >= 0) {
    endSlot(held, time, _held[held].x, _held[held].y, _held[held].pen);
    _slots.release(touchId);
  }
  const int slot = _slots.acquire(touchId);
  if (slot < 0) return;  // all sixteen slots in use: this touch does not reach the core
  // Worked case: the last touch ended at (100, 100) with count 1. A begin 0.2 s later at (110,
  // 120) lies 22.4 points away, within both 0.35 s and 40 points, so it counts 2.
  if (tapCount <= 0) {
    const bool near = _haveLastEnd && time - _lastEndTime <= kTapSeconds &&
                      std::hypot(x - _lastEndX, y - _lastEndY) <= kTapPoints;
    tapCount = near ? _lastEndTaps + 1 : 1;
  }
  _held[slot] = {x, y, pen, tapCount};
  appTouchBegan(slot, time, x, y, touchPressure(pen), touchInclination(pen), pen.stylus, tapCount);
}

void GlView::touchMoved(uint64_t touchId, float x, float y, const PenReading& pen) {
  const int slot = _slots.find(touchId);
  if (slot < 0) return;
  _held[slot].x = x;
  _held[slot].y = y;
  _held[slot].pen = pen;
  appTouchMoved(slot, _clock(), x, y, touchPressure(pen), touchInclination(pen), pen.stylus);
}

void GlView::touchEnded(uint64_t touchId, float x, float y, const PenReading& pen) {
  const int slot = _slots.find(touchId);
  if (slot < 0) return;
  const double time = _clock();
  endSlot(slot, time, x, y, pen);
  _slots.release(touchId);
  // Only a real end records the tap origin; lost or forced ends (endSlot callers elsewhere) leave
  // the previous record as it was.
  _haveLastEnd = true;
  _lastEndTime = time;
  _lastEndX = x;
  _lastEndY = y;
  _lastEndTaps = _held[slot].tapCount;
}

void GlView::endTouchAtLastPoint(uint64_t touchId) {
  const int slot = _slots.find(touchId);
  if (slot < 0) return;
  endSlot(slot, _clock(), _held[slot].x, _held[slot].y, _held[slot].pen);
  _slots.release(touchId);
}

void GlView::endAllTouches() {
  const double time = _clock();
  for (int slot = 0; slot < kTouchSlotCount; ++slot) {
    if (!_slots.inUse(slot)) continue;
    endSlot(slot, time, _held[slot].x, _held[slot].y, _held[slot].pen);
  }
  // Slots are cleared only after every held touch has been sent its end, so endSlot still reads
  // each slot's stored point.
  _slots.clear();
}

void GlView::endSlot(int slot, double time, float x, float y, const PenReading& pen) {
  appTouchEnded(slot, time, x, y, touchPressure(pen), touchInclination(pen), pen.stylus);
}
