// Display-link pacing for the desktop loop: one frame per refresh with vsync, else 60 Hz.
#pragma once

#include <functional>

class FramePacer {
 public:
  // `now` gives seconds on the one monotonic clock; `sleep` waits that many seconds.
  FramePacer(std::function<double()> now, std::function<void(double)> sleep,
             double rateHz = 60.0);

  // Whether the swap waits for the display. Without it (refused, or a swap that keeps
  // returning at once) the pacer sleeps to the next tick itself.
  void setVsync(bool on);
  bool vsync() const { return _vsync; }

  // Called once per frame after the present. Sleeps when pacing itself.
  void frameDone();

  // Seconds between frames when pacing itself.
  double period() const { return _period; }

 private:
  std::function<double()> _now;
  std::function<void(double)> _sleep;
  double _period;
  bool _vsync = false;
  double _next = -1;
  double _lastDone = -1;
  int _fastFrames = 0;
};
