// The headless shell.
#include "shell/HeadlessRunner.h"
#include "patches/HostState.h"
#include "patches/LuaState.h"

#include "App.h"
#include "AppInterface.h"
#include "platform/LoopbackMidiPort.h"
#include "dsp/wavFile.h"
#include "platform/PngWriter.h"
#include "shell/QuitSignals.h"
#include "platform/SongImport.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
// 2026-01-01 00:00:00 UTC: the wall clock of every headless run at its start.
constexpr long long kHeadlessEpoch = 1767225600;
}  // namespace

HeadlessRunner::HeadlessRunner(const ProgramOptions& options)
    : _options(options), _surface(options.widthPoints, options.heightPoints, options.scale) {}

// A runner that launched but was never finished still shuts the app down here; the error text is
// dropped because a destructor cannot report it.
HeadlessRunner::~HeadlessRunner() {
  std::string ignored;
  if (_delegate && !_finished) finish(ignored);
}

bool HeadlessRunner::launch(std::string& error) {
  if (!_surface.create(error)) {
    error = "no headless OpenGL ES context (" + error + ")";
    return false;
  }
  // --rate and --buffer are what the "hardware" grants; 0 grants what the app asks for.
  auto device = std::make_unique<OfflineAudioDevice>(_options.rateHz, _options.bufferFrames);
  // The raw pointer is taken before the unique_ptr moves into the parts, so the runner can still
  // pump the device, change its rate and set its capture sink afterwards.
  _device = device.get();
  AppDelegateParts parts;
  parts.surface = &_surface;
  parts.clock = [this] { return now(); };
  parts.audioDevice = std::move(device);
  parts.readBatteryLevel = [this] { return _battery; };
  parts.seedGiven = _options.seedGiven;
  parts.seed = _options.seed;
  // Copy and upload names from the script's clock, so a run names its files the same way.
  parts.wallClock = [this] { return kHeadlessEpoch + (long long)now(); };
  // MIDI over the in-process loopback bus, stamped on the run's own clock, unless given.
  parts.midiInput = _midiInput ? std::move(_midiInput)
                               : MidiInput::createLoopback(LoopbackMidiBus::shared(),
                                                           [frames = _frames] { return double(*frames) / 60.0; });
  // The input's clock lambda copies the shared frame counter, not this runner, so it still reads a
  // valid count if the app outlives the runner; a MIDI endpoint given through useMidiInput or
  // useMidiOutput replaces the loopback one.
  parts.midiOutput = _midiOutput ? std::move(_midiOutput) : MidiOutput::createLoopback(LoopbackMidiBus::shared());
  _delegate = std::make_unique<AppDelegate>(std::move(parts));
  if (!_delegate->didFinishLaunching()) {
    error = "the app could not start";
    return false;
  }
  // The WAV file is opened after launch because its rate is the one the device granted, which is
  // known only once the app has set up audio; it is 16-bit stereo.
  if (!_options.wavPath.empty()) {
    try {
      _wav = std::make_unique<WavOutFile>(_options.wavPath, int(_device->grantedSampleRate()), 16, 2);
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
    // The device hands interleaved stereo, so a block of `frames` frames holds frames * 2 floats.
    _device->setCaptureSink([this](const float* samples, int frames) {
      try {
        _wav->writeFloats(samples, frames * 2);
      } catch (const std::exception&) {
        // The file keeps what it took; close() in finish reports the failure.
      }
    });
  }
  _delegate->lifeCycle().becomeActive();
  return true;
}

bool HeadlessRunner::quitRequested() const { return _quit || quitSignalReceived(); }

// Each frame, in order: pending imports finish, the view gets one refresh, the device advances one
// display frame of audio, the counter grows, then the battery timer sees the new time. Frame k
// therefore draws at time k / 60 and polls the battery at (k + 1) / 60.
void HeadlessRunner::runFrames(long long count) {
  for (long long i = 0; i < count && !_quit; ++i) {
    if (quitSignalReceived()) {
      _quit = true;
      break;
    }
    // A running import or paste ends before the next frame, so every run sees the same frames.
    songImport().waitUntilIdle();
    _delegate->glView().displayRefresh();
    _device->advanceDisplayFrame();
    ++*_frames;
    _delegate->pollBatteryTimer(now());
  }
}

// Example: 90 3C 64 3E 64 gives two three-byte messages through running status, and 90 3C 64 F8 3E
// 64 gives 90 3C 64, then F8 alone, then 90 3E 64.
void splitMidiMessages(const std::vector<uint8_t>& bytes,
                       const std::function<void(const uint8_t*, size_t)>& message) {
  uint8_t status = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = bytes[i];
    // A system exclusive with no F7 byte consumes everything to the end of the input; i then
    // passes the size and the loop ends.
    if (b == 0xF0) {  // system exclusive: skipped up to and with its end byte
      while (i < bytes.size() && bytes[i] != 0xF7) ++i;
      ++i;
      continue;
    }
    if (b >= 0xF8) {  // real-time: one byte, running status unchanged
      message(&bytes[i], 1);
      ++i;
      continue;
    }
    if (b & 0x80) {
      status = b;
      ++i;
    } else if (status == 0) {  // data without any status: dropped
      ++i;
      continue;
    }
    // Program change, channel pressure, F1 and F3 take one data byte, F4 and above take none,
    // everything else takes two. For example, B0 and E0 take two, and so does F2.
    const int hi = status & 0xF0;
    const int dataBytes = (hi == 0xC0 || hi == 0xD0 || status == 0xF1 || status == 0xF3) ? 1
                          : status >= 0xF4                                           ? 0
                                                                                     : 2;
    uint8_t m[3] = {status, 0, 0};
    int n = 0;
    while (n < dataBytes && i < bytes.size() && !(bytes[i] & 0x80)) m[1 + n++] = bytes[i++];
    if (n == dataBytes) message(m, size_t(1 + n));  // an incomplete message is dropped
    // After a system common message, data bytes without a new status are dropped by the status ==
    // 0 branch.
    if (status >= 0xF0) status = 0;  // system common messages cancel running status
  }
}

// Every call reports the host as connected again before its bytes are delivered, not only the
// first call.
void HeadlessRunner::hostMidi(const std::vector<uint8_t>& bytes) {
  // The first bytes from a host connect it, as an inter-app host does.
  if (AudioIO* audio = _delegate->audio()) audio->interappConnectivityChanged(true);
  // Missing data bytes reach appMidiEvent as 0, so a one-byte real-time message arrives as
  // (status, 0, 0).
  splitMidiMessages(bytes, [](const uint8_t* m, size_t size) {
    appMidiEvent(m[0], size > 1 ? m[1] : 0, size > 2 ? m[2] : 0);
  });
}

void HeadlessRunner::portMidi(const std::vector<uint8_t>& bytes) {
  // As from a controller plugged into the input's virtual port.
  splitMidiMessages(bytes, [](const uint8_t* m, size_t size) {
    LoopbackMidiBus::shared()->deliver(kVirtualMidiPortName, m, size);
  });
}

namespace {
// A script touch with a force is a pen whose largest force is 1.
PenReading scriptPen(const ScriptCommand& c) {
  // With maximumForce fixed at 1, the script's force 0..1 is the fraction of the largest force
  // directly. A command without a force still builds a reading, but with stylus false.
  PenReading pen;
  pen.stylus = c.stylus;
  pen.force = c.force;
  pen.maximumForce = 1.0f;
  pen.altitude = c.altitude;
  return pen;
}
}  // namespace

// Only a screenshot can fail, so every other command returns true. The script's finger number
// becomes the touch identifier, so finger 3 keeps one slot from its begin to its end.
bool HeadlessRunner::execute(const ScriptCommand& c, std::string& error) {
  AudioIO* audio = _delegate->audio();
  LifeCycle& life = _delegate->lifeCycle();
  GlView& view = _delegate->glView();
  switch (c.op) {
    case ScriptOp::Frames: runFrames(c.count); break;
    case ScriptOp::TouchBegin: view.touchBegan(uint64_t(c.count), c.x, c.y, scriptPen(c)); break;
    case ScriptOp::TouchMove: view.touchMoved(uint64_t(c.count), c.x, c.y, scriptPen(c)); break;
    case ScriptOp::TouchEnd: view.touchEnded(uint64_t(c.count), c.x, c.y, scriptPen(c)); break;
    case ScriptOp::Text: _delegate->textField().type(c.text); break;
    case ScriptOp::Backspace: _delegate->textField().deleteBackward(); break;
    case ScriptOp::Return: _delegate->textField().returnKey(); break;
    case ScriptOp::Midi: portMidi(c.bytes); break;
    case ScriptOp::HostMidi: hostMidi(c.bytes); break;
    case ScriptOp::Screenshot: return screenshot(c.text, error);
    case ScriptOp::Resign: life.resignActive(); break;
    case ScriptOp::Activate: life.becomeActive(); break;
    case ScriptOp::Background: life.enterBackground(); break;
    case ScriptOp::Foreground: life.enterForeground(); break;
    case ScriptOp::RouteChange:
      if (audio) audio->handleRouteChange(int(c.count));
      break;
    case ScriptOp::MediaReset:
      if (audio) audio->handleMediaServicesReset();
      break;
    case ScriptOp::FormatChange:
      // The device's hardware rate is changed before the audio layer is told about the new format.
      _device->setHardwareRate(double(c.count));
      if (audio) audio->streamFormatChanged();
      break;
    case ScriptOp::Accel: appSetAcceleration(c.x, c.y, c.z); break;
    case ScriptOp::Battery:
      // The level goes where parts.readBatteryLevel reads it, then the delegate is asked to read
      // it again.
      _battery = c.level;
      _delegate->updateBatteryLevel();
      break;
    case ScriptOp::Pick: _delegate->answerPicker(c.text); break;
    case ScriptOp::Trigger: _delegate->routingTriggers().press(c.text); break;
    case ScriptOp::HostState:
      if (mainApp) {
        if (c.text == "save")
          saveHostState(mainApp->fileSystem());
        else
          restoreHostState(mainApp->fileSystem());
      }
      break;
    case ScriptOp::Quit: _quit = true; break;
  }
  return true;
}

// Making the context current and finishing pending drawing before the read-back means the pixels
// are those of the completed last frame.
bool HeadlessRunner::screenshot(const std::string& path, std::string& error) {
  _surface.makeCurrent();
  _surface.finish();
  std::vector<uint8_t> rgba;
  if (!_surface.readPixels(rgba)) {
    error = "cannot read the frame back";
    return false;
  }
  if (!writePngFile(path, rgba, _surface.pixelWidth(), _surface.pixelHeight(), error))
    return false;
  return true;
}

// Runs at most once. The final screenshot is taken before terminate and shutdown, while the
// context and last frame still exist, and the capture sink is removed before the WAV file is
// closed, so nothing writes into a closed file. When several steps fail, the message of the first
// one is kept.
bool HeadlessRunner::finish(std::string& error) {
  if (_finished) return true;
  _finished = true;
  bool ok = true;
  if (!_options.screenshotPath.empty() && !screenshot(_options.screenshotPath, error)) ok = false;
  _delegate->lifeCycle().terminate();
  _delegate->shutdown();
  _device->setCaptureSink(nullptr);
  if (_wav) {
    try {
      _wav->close();  // writes the sizes into the header
    } catch (const std::exception& e) {
      if (ok) error = "the audio could not all be written to " + _options.wavPath + ": " + e.what();
      ok = false;
    }
    _wav.reset();
  }
  return ok;
}

// Without a script the run is a single "frames" command with the option's count. Unreadable script
// or launch failure returns 1, a parse error returns 2 with its line, and finish always runs after
// the commands, even after a failing one.
int runHeadless(const ProgramOptions& options) {
  std::vector<ScriptCommand> commands;
  if (!options.scriptPath.empty()) {
    std::ifstream in(options.scriptPath, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "tessaro: cannot read the script '%s'\n", options.scriptPath.c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    ScriptError err;
    if (!parseScript(text.str(), commands, err)) {
      std::fprintf(stderr, "tessaro: %s:%d: %s\n", options.scriptPath.c_str(), err.line,
                   err.message.c_str());
      return 2;
    }
  } else {
    ScriptCommand frames;
    frames.op = ScriptOp::Frames;
    frames.count = options.frames;
    commands.push_back(frames);
  }
  installQuitSignalHandlers();
  // A quit signal also stops a user file while it runs.
  setLuaStopCheck(&quitSignalReceived);
  HeadlessRunner runner(options);
  std::string error;
  if (!runner.launch(error)) {
    std::fprintf(stderr, "tessaro: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  // The quit check comes before each command, so a quit command or signal stops the script before
  // its next line, and finish still runs.
  for (const ScriptCommand& c : commands) {
    if (runner.quitRequested()) break;
    if (!runner.execute(c, error)) {
      std::fprintf(stderr, "tessaro: line %d: %s\n", c.line, error.c_str());
      status = 1;
      break;
    }
  }
  if (!runner.finish(error)) {
    std::fprintf(stderr, "tessaro: %s\n", error.c_str());
    status = 1;
  }
  if (status == 0) {
    if (!options.wavPath.empty()) std::printf("Tessaro: audio written to %s\n", options.wavPath.c_str());
    if (!options.screenshotPath.empty())
      std::printf("Tessaro: screenshot written to %s\n", options.screenshotPath.c_str());
  }
  return status;
}
