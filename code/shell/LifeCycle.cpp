// Application life cycle state machine.
#include "shell/LifeCycle.h"

// From Background this first goes through enterForeground, so the target hears willEnterForeground
// before didBecomeActive. Active or Terminated delivers nothing.
void LifeCycle::becomeActive() {
  if (_state == AppState::Background) enterForeground();
  if (_state != AppState::Inactive) return;
  _state = AppState::Active;
  _target.didBecomeActive();
}

void LifeCycle::resignActive() {
  if (_state != AppState::Active) return;
  _state = AppState::Inactive;
  _target.willResignActive();
}

// resignActive runs first, so from Active the target hears willResignActive before
// didEnterBackground.
void LifeCycle::enterBackground() {
  resignActive();
  if (_state != AppState::Inactive) return;
  _state = AppState::Background;
  _target.didEnterBackground();
}

void LifeCycle::enterForeground() {
  if (_state != AppState::Background) return;
  _state = AppState::Inactive;
  _target.willEnterForeground();
}

// From Active this gives resign, background, then terminate; a second call delivers nothing.
void LifeCycle::terminate() {
  if (_state == AppState::Terminated) return;
  enterBackground();
  _state = AppState::Terminated;
  _target.willTerminate();
}
