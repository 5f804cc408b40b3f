// Application life cycle: the states of a running app and the events that move between them,
// always delivered in the platform's order (resign before background, foreground before
// becoming active, and resign, background, terminate when quitting).
#pragma once

// The receiver of the events (the application delegate and the audio object's observers).
class LifeCycleTarget {
 public:
  virtual ~LifeCycleTarget() = default;
  virtual void willResignActive() = 0;
  virtual void didEnterBackground() = 0;
  virtual void willEnterForeground() = 0;
  virtual void didBecomeActive() = 0;
  virtual void willTerminate() = 0;
};

enum class AppState { Inactive, Active, Background, Terminated };

// Main thread only. Requests that do not change the state deliver nothing.
class LifeCycle {
 public:
  explicit LifeCycle(LifeCycleTarget& target) : _target(target) {}

  AppState state() const { return _state; }

  void becomeActive();     // (foreground,) become active
  void resignActive();     // resign
  void enterBackground();  // (resign,) background
  void enterForeground();  // foreground: inactive again
  void terminate();        // (resign,) (background,) terminate

 private:
  LifeCycleTarget& _target;
  AppState _state = AppState::Inactive;
};
