// Display-link pacing.
#include "shell/FramePacer.h"

namespace {
// A vsynced present that returns this much sooner than a frame, this many times in a row,
// means the driver does not wait after all (a hidden window, a compositor that ignores it).
constexpr double kFastFraction = 0.25;
constexpr int kFastFramesBeforePacing = 30;
}  // namespace

FramePacer::FramePacer(std::function<double()> now, std::function<void(double)> sleep,
                       double rateHz)
    : _now(std::move(now)), _sleep(std::move(sleep)), _period(1.0 / rateHz) {}

void FramePacer::setVsync(bool on) {
  _vsync = on;
  _fastFrames = 0;
  _next = -1;
}

void FramePacer::frameDone() {
  const double t = _now();
  if (_vsync) {
    if (_lastDone >= 0 && t - _lastDone < _period * kFastFraction) {
      if (++_fastFrames >= kFastFramesBeforePacing) setVsync(false);
    } else {
      _fastFrames = 0;
    }
    _lastDone = t;
    if (_vsync) return;
  }
  if (_next < 0 || t - _next > _period * 4) _next = t;  // start, or after a stall: no catch-up
  _next += _period;
  const double wait = _next - t;
  if (wait > 0) _sleep(wait);
  _lastDone = _now();
}
