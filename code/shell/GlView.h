// The GL view and its renderer: initialises the core with the surface's context current,
// draws one frame per display refresh while animating, and turns platform touches into the
// core's touch entries with a stable slot per touch.
#pragma once

#include "shell/GlSurface.h"
#include "platform/PenInput.h"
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
  // sixteenth is dropped (began, moved and ended alike). Cancelled is handled as ended. The pen
  // reading goes through the stylus formulas; a finger reports pressure and inclination 0.
  //
  // Tap count: a begin within kTapSeconds and kTapPoints of the previous touch's end counts
  // one more than that touch, else 1. A source that counts itself (the mouse's click count)
  // passes its count; 0 lets the view count.
  //
  // A begin for a touch that still holds its slot (its end was lost) first ends that touch at
  // its last point, then begins afresh.
  void touchBegan(uint64_t touchId, float x, float y, const PenReading& pen = {}, int tapCount = 0);
  void touchMoved(uint64_t touchId, float x, float y, const PenReading& pen = {});
  void touchEnded(uint64_t touchId, float x, float y, const PenReading& pen = {});
  // Ends every touch that holds a slot at its last point (focus lost, window hidden, resign,
  // quit): the views see an ordinary end, as after a cancel.
  void endAllTouches();
  // Ends one touch at its last point, as if lifted there (nothing when it holds no slot).
  void endTouchAtLastPoint(uint64_t touchId);
  // True when the touch holds a slot.
  bool touchIsDown(uint64_t touchId) const { return _slots.find(touchId) >= 0; }

  static constexpr double kTapSeconds = 0.35;
  static constexpr float kTapPoints = 40.0f;

  GlSurface& surface() { return _surface; }
  const TouchSlots& touchSlots() const { return _slots; }
  int framesDrawn() const { return _framesDrawn; }

 private:
  GlSurface& _surface;
  std::function<double()> _clock;
  struct HeldTouch {
    float x = 0, y = 0;  // the last point reported
    PenReading pen;
    int tapCount = 1;
  };
  void endSlot(int slot, double time, float x, float y, const PenReading& pen);

  TouchSlots _slots;
  HeldTouch _held[kTouchSlotCount];
  // The end of the latest touch that ended (for tap counting).
  bool _haveLastEnd = false;
  double _lastEndTime = 0;
  float _lastEndX = 0, _lastEndY = 0;
  int _lastEndTaps = 0;
  bool _animating = false;
  int _frameInterval = 1;
  int _refreshCount = 0;
  int _framesDrawn = 0;
};
