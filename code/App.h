// The application object: creates the core's singletons in a fixed order, runs one display
// frame on the main thread and one engine block on the audio thread, and carries the small
// operations that the shell and the host triggers call. The shell reaches it only through the
// application interface (AppInterface.h).
#pragma once

#include "DocumentsLayout.h"

#include <memory>
#include <string>

class AppEngineUi;
class FileSystem;
class Image;
class MidiInput;
class MidiOutput;
class Synth;
class Profiler;
class RecorderPanelViews;
class Toggle;

class App {
 public:
  // The roots end in "/". workDir is this instance's own working folder (WorkFolder); empty,
  // the caches root serves. Main thread, once, before any view exists.
  App(const std::string& resourceDir, const std::string& documentsDir,
      const std::string& cachesDir, const std::string& workDir = std::string());
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Screen size in points. Main thread, once, with the drawing context current.
  void init(int width, int height);
  // One display frame; `time` is the uptime in seconds. Main thread.
  void frame(double time);
  // One engine block into an interleaved stereo buffer. Audio thread; frames <= NStep.
  void renderAudio(float* buffer, int frames);

  // Any thread (the host's MIDI thread): appends to the engine's injected queue.
  void receiveMidi(int status, int data1, int data2);
  void setInterAppConnected(bool connected);
  void setBackgroundAudio(bool on);
  // After the rate globals changed; may run while the device renders.
  void audioFormatChanged();
  // The MIDI clients the shell chose (the system's MIDI, or the in-process loopback bus of a
  // headless run), handed over after construction and before openMidiOutput and init; they
  // become midiIn and midiOut and are never destroyed. A client not handed is made on the
  // system's MIDI when first needed.
  void adoptMidiClients(std::unique_ptr<MidiInput> input, std::unique_ptr<MidiOutput> output);
  void openMidiOutput();
  void cleanDocFolder();
  void loadRecorderWav(const std::string& path);
  void pasteToFourTrack(const std::string& path);

  void recorderTogglePlay();
  void recorderToggleRecord();
  void setRecorderOverdub(bool on);
  void recorderClear();
  // The RECORD panel's export: writes the loop to "_clipboard.wav" in the caches folder and
  // copies it to the audio clipboard. False (nothing written) with an empty loop.
  bool exportRecorderLoop();
  // The panel builder hands over the RECORD toggles (any may be null).
  void setRecorderToggles(Toggle* play, Toggle* record, Toggle* overdub);
  // The tempo reaches the count-in, the phrase recorder and the four-track (the tempo
  // button, a sample-rate change). Main thread.
  void applyTempo(float bpm);
  void setScaleLock(bool on);
  void previousPreset();
  void nextPreset();
  void selectPreset(int index);
  void orbitSlower();
  void orbitFaster();
  void setHold(bool on);

  // Called by the window right after the view tree is drawn.
  void drawBattery();
  void drawVoiceTrails();

  FileSystem& fileSystem() { return *_fileSystem; }
  // Null before App::init.
  AppEngineUi* engineUi() { return _engineUi.get(); }

  // Closes the MIDI input and output ports (after the audio device stopped), before the
  // program leaves main; the notes still sounding through the output end first.
  void closeMidiPorts();

  // 32 slots of battery pictures, filled on first use (0..22), owned, never freed.
  Image* batteryImages[32];
  float batteryLevel;        // the last level the platform reported (0..1, -1 none)
  float shownBatteryLevel;   // the level the icon shows; moves 5 % of the gap per frame
  RecorderPanelViews* recorderPanel = nullptr;  // the RECORD toggles and host triggers

 private:
  std::unique_ptr<FileSystem> _fileSystem;
  // What the engine tells the interface, and the matrix it runs while no matrix widget exists.
  std::unique_ptr<AppEngineUi> _engineUi;
  // The documents folder carries the ownership marker: its stray entries may be cleaned.
  DocumentsLayoutResult _documentsLayout;
};

extern App* mainApp;
// Raised by startRendering (became active), cleared by stopRendering (resigns active).
extern bool renderingEnabled;
// False until the last step of App::init.
extern bool initDone;
// The setup switch "setup:bg": keep the audio running in the background.
extern bool backgroundAudio;

// The singletons App::init creates are declared beside their classes: mainSynth
// (dsp/Synth.h), mainProfiler (util/Profiler.h), midiIn (platform/MidiInput.h), midiOut
// (platform/MidiOutput.h); xyPadDrawn is the XY pad's (ui/XYPad.h).
// The client name of both MIDI clients and the name of their virtual ports.
inline constexpr const char* kMidiClientName = "Tessaro";
inline constexpr const char* kVirtualMidiPortName = "Tessaro [virtual]";

void startRendering();
void stopRendering();
void updateRecorderProgress();
