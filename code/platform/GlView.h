// The GL view and its renderer: initialises the core with the surface's context current,
// draws one frame per display refresh while animating, and turns platform touches into the
// core's touch entries with a stable slot per touch.
#pragma once

#include "platform/GlSurface.h"
#include "platform/TouchSlots.h"

#include <cstdint>
#include <functional>

// Main thread only.
class GlView {
 public:
  // `clock` is the one monotonic clock of frames and touches (seconds).
  GlView(GlSurface& surface, std::function<double()> clock);

  // The renderer's start: makes the context current, stores the screen scale and initialises
  // the core with the screen size in points (appInit). False when the context fails.
  bool createRenderer();
  // A layout pass: draws one frame directly.
  void layoutSubviews();
  // One frame: context current, framebuffer bound, appFrame with the clock's time, present.
  void drawView();

  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return _animating; }
  // Refreshes per frame; values below 1 are ignored.
  void setAnimationFrameInterval(int interval);
  int animationFrameInterval() const { return _frameInterval; }
  // Called once per display refresh: draws when animating and the interval is due.
  void displayRefresh();

  // Touches, named by a platform identifier, at a point in points. A touch beyond the
  // sixteenth is dropped (began, moved and ended alike). Cancelled is handled as ended.
  void touchBegan(uint64_t touchId, float x, float y, float pressure, float inclination,
                  bool stylus, int tapCount);
  void touchMoved(uint64_t touchId, float x, float y, float pressure, float inclination,
                  bool stylus);
  void touchEnded(uint64_t touchId, float x, float y, float pressure, float inclination,
                  bool stylus);

  GlSurface& surface() { return _surface; }
  const TouchSlots& touchSlots() const { return _slots; }
  int framesDrawn() const { return _framesDrawn; }

 private:
  GlSurface& _surface;
  std::function<double()> _clock;
  TouchSlots _slots;
  bool _animating = false;
  int _frameInterval = 1;
  int _refreshCount = 0;
  int _framesDrawn = 0;
};
