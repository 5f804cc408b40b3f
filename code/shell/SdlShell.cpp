// The desktop shell's event loop.
#include "platform/SdlClipboard.h"
#include "shell/SdlShell.h"

#include "App.h"
#include "shell/AppDelegate.h"
#include "platform/Battery.h"
#include "shell/FramePacer.h"
#include "platform/LibraryLog.h"
#include "shell/ProgramOptions.h"
#include "shell/QuitSignals.h"
#include "patches/LuaState.h"
#include "platform/SdlAudioDevice.h"
#include "shell/SdlSurface.h"
#include "shell/StartRefusalWindow.h"
#include "font/FontSet.h"
#include "platform/SystemLog.h"
#include "util/Clock.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Touch identifiers: fingers carry their device and finger ids; the mouse has its own.
constexpr uint64_t kMouseTouchId = ~uint64_t(0);
uint64_t fingerTouchId(const SDL_TouchFingerEvent& f) {
  return (uint64_t(f.touchId) << 32) ^ uint64_t(f.fingerId) ^ (uint64_t(1) << 63);
}

// SDL reports no pen type; a touch device whose name says it is a pen or stylus is taken as
// one, with its pressure as the force (SDL scales it to 0..1). SDL gives no altitude: upright.
bool isPenDevice(SDL_TouchID touchId) {
  const int count = SDL_GetNumTouchDevices();
  for (int i = 0; i < count; ++i) {
    if (SDL_GetTouchDevice(i) != touchId) continue;
    std::string name = SDL_GetTouchName(i) ? SDL_GetTouchName(i) : "";
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name.find("pen") != std::string::npos || name.find("stylus") != std::string::npos;
  }
  return false;
}

PenReading fingerPen(const SDL_TouchFingerEvent& f) {
  PenReading pen;
  if (!isPenDevice(f.touchId)) return pen;
  pen.stylus = true;
  pen.force = f.pressure;
  pen.maximumForce = 1.0f;
  return pen;
}

struct Desktop {
  SdlSurface& surface;
  AppDelegate& delegate;
  uint32_t audioDeviceId() {
    DeviceAudioSession* s = delegate.audioSession();
    if (!s || s->onNullDevice()) return 0;
    return static_cast<SdlAudioDevice&>(s->realDevice()).deviceId();
  }

  // The button came up where no release reached us (outside the window, capture refused):
  // the mouse touch ends at its last point.
  void endMouseTouchIfReleased() {
    GlView& view = delegate.glView();
    if (!view.touchIsDown(kMouseTouchId)) return;
    if (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) return;
    view.endTouchAtLastPoint(kMouseTouchId);
    SDL_CaptureMouse(SDL_FALSE);
  }

  // Returns false when the program should quit.
  bool handle(const SDL_Event& e) {
    GlView& view = delegate.glView();
    LifeCycle& life = delegate.lifeCycle();
    const float w = float(surface.pointWidth()), h = float(surface.pointHeight());
    switch (e.type) {
      case SDL_QUIT: return false;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: return false;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            view.endAllTouches();
            SDL_CaptureMouse(SDL_FALSE);
            break;
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
            view.endAllTouches();
            life.enterBackground();
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: life.becomeActive(); break;
          case SDL_WINDOWEVENT_ENTER: endMouseTouchIfReleased(); break;
          default: break;
        }
        break;
      case SDL_FINGERDOWN:
        view.touchBegan(fingerTouchId(e.tfinger), e.tfinger.x * w, e.tfinger.y * h, fingerPen(e.tfinger));
        break;
      case SDL_FINGERMOTION:
        view.touchMoved(fingerTouchId(e.tfinger), e.tfinger.x * w, e.tfinger.y * h, fingerPen(e.tfinger));
        break;
      case SDL_FINGERUP:
        view.touchEnded(fingerTouchId(e.tfinger), e.tfinger.x * w, e.tfinger.y * h, fingerPen(e.tfinger));
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          // Captured, so the release arrives even when the button comes up outside the window.
          SDL_CaptureMouse(SDL_TRUE);
          view.touchBegan(kMouseTouchId, float(e.button.x), float(e.button.y), {}, e.button.clicks);
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (e.motion.state & SDL_BUTTON_LMASK)
          view.touchMoved(kMouseTouchId, float(e.motion.x), float(e.motion.y));
        else
          endMouseTouchIfReleased();
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          view.touchEnded(kMouseTouchId, float(e.button.x), float(e.button.y));
          SDL_CaptureMouse(SDL_FALSE);
        }
        break;
      // Each character of the event (an input method may commit several at once), whole.
      case SDL_TEXTINPUT: delegate.textField().type(e.text.text); break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_BACKSPACE) delegate.textField().deleteBackward();
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
          delegate.textField().returnKey();
        break;
      case SDL_AUDIODEVICEREMOVED:
        // The output device went away: restart audio as after a media-services reset.
        if (!e.adevice.iscapture && e.adevice.which == audioDeviceId() && delegate.audio())
          delegate.audio()->handleMediaServicesReset();
        break;
      default: break;
    }
    return true;
  }
};

}  // namespace

// The queue is pumped at most every 50 ms: the check is asked every few hundred instructions.
bool quitWaiting() {
  static bool seen = false;
  static double lastPump = -1.0;
  if (seen || quitSignalReceived()) return true;
  const double now = secondsSinceStart();
  if (lastPump >= 0.0 && now - lastPump < 0.05) return false;
  lastPump = now;
  SDL_PumpEvents();
  if (SDL_HasEvent(SDL_QUIT)) return seen = true;
  SDL_Event events[32];
  const int count = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i)
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return seen = true;
  return false;
}

void showDesktopStartRefusal(const char* title, const std::string& message, const std::string& resourceDir) {
  std::fprintf(stderr, "tessaro: %s\n", message.c_str());
  std::fflush(stderr);
  // Where the window's pixels pass through GL, its driver keeps no shader cache for them: the
  // refused start writes nothing (a setting the user made stands).
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;  // no display: the line above is all
  // A video driver without a screen (offscreen, dummy) has no one to show a window to, and no
  // one to close it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool seen = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
  // Our own window first, the same on every desktop; the toolkit's box where ours cannot be
  // made (no typeface in the bundle), its lines broken to fit the screen.
  if (seen && !showStartRefusalWindow(title, message, resourceDir + "assets/" + FontSet::kFacePath)) {
    SDL_Rect screen{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &screen);
    const std::string lines = wrapForToolkitBox(message, screen.w);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, lines.c_str(), nullptr) != 0)
      std::fprintf(stderr, "tessaro: the message could not be shown in a window either (%s)\n", SDL_GetError());
  }
  SDL_Quit();
}

int runDesktop(const ProgramOptions& options) {
  routeLibraryMessagesToLog();  // the audio and MIDI libraries' own lines go to the log, not the terminal
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "tessaro: cannot open the display (%s); try --headless\n", SDL_GetError());
    return 1;
  }
  setSystemLogToSyslog(true);
  installQuitSignalHandlers();
  setLuaStopCheck(&quitWaiting);
  SDL_StopTextInput();  // the keyboard types into the core only while a prompt asks
  int status = 0;
  {
    SdlSurface surface(options.widthPoints, options.heightPoints);
    std::string error;
    if (!surface.create(error)) {
      std::fprintf(stderr, "tessaro: %s\n", error.c_str());
      SDL_Quit();
      return 1;
    }
    AppDelegateParts parts;
    parts.surface = &surface;
    parts.clock = [] { return secondsSinceStart(); };
    parts.audioDevice = std::make_unique<SdlAudioDevice>();
    parts.readBatteryLevel = [] { return readBatteryLevel(); };
    parts.setKeyboardOn = [](bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); };
    parts.midiInput = MidiInput::createSystem(kMidiClientName);
    parts.midiOutput = MidiOutput::createSystem(kMidiClientName);
    parts.seedGiven = options.seedGiven;
    parts.seed = options.seed;
    parts.clipboard = std::make_unique<SdlClipboard>();
    parts.desktop = desktopSessionRunning();
    AppDelegate delegate(std::move(parts));
    if (!delegate.didFinishLaunching()) {
      status = 1;
    } else {
      surface.show();
      delegate.lifeCycle().becomeActive();
      FramePacer pacer([] { return secondsSinceStart(); },
                       [](double s) { SDL_Delay(Uint32(s * 1000.0 + 0.5)); });
      pacer.setVsync(surface.enableVsync());
      Desktop desktop{surface, delegate};
      bool running = true;
      while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
          if (!desktop.handle(e)) running = false;
        }
        if (quitSignalReceived()) running = false;
        if (!running) break;
        const bool drew = delegate.glView().isAnimating();
        delegate.glView().displayRefresh();
        // Without a drawn frame (inactive, minimised) nothing paces the loop but a short wait.
        if (drew) {
          pacer.frameDone();
        } else {
          SDL_Delay(16);
        }
        delegate.pollBatteryTimer(secondsSinceStart());
      }
      // Quit as the platform would: resign, background, terminate; then audio and MIDI stop
      // before anything else goes away.
      delegate.lifeCycle().terminate();
    }
    delegate.shutdown();
  }
  SDL_Quit();
  return status;
}
