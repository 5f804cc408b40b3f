// The application object: construction, the fixed start-up order, the display frame and the
// audio block, and the small operations of the shell and the host triggers.
#include "App.h"

#include "AppEngineUi.h"
#include "AppInterface.h"
#include "AppHooks.h"
#include "DocumentsLayout.h"
#include "platform/ServiceAlert.h"
#include "EngineBinder.h"
#include "RecorderPanelViews.h"
#include "dsp/CountIn.h"
#include "dsp/PhraseRecorder.h"
#include "fourtrack/ClipRecorder.h"
#include "fourtrack/FourTrack.h"
#include "screens/ModulePanels.h"
#include "dsp/EngineRates.h"
#include "dsp/Synth.h"
#include "font/FontSet.h"
#include "gfx/GlApi.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "gfx/ResourcePath.h"
#include "patches/Configuration.h"
#include "patches/LuaState.h"
#include "patches/PresetBrowser.h"
#include "dsp/AudioRender.h"
#include "screens/CcParams.h"
#include "screens/MidiLights.h"
#include "screens/MidiPorts.h"
#include "screens/MidiSend.h"
#include "screens/Pages.h"
#include "screens/ScaleTable.h"
#include "ui/AutoRelease.h"
#include "ui/BPMButton.h"
#include "ui/Console.h"
#include "ui/ScaleSlider.h"
#include "ui/View.h"
#include "ui/WidgetImages.h"
#include "ui/Window.h"
#include "ui/XYPad.h"
#include "util/FileSystem.h"
#include "util/Mutex.h"
#include "util/OptionalLock.h"
#include "util/Profiler.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "AppImports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

App* mainApp = nullptr;
bool renderingEnabled = false;
bool initDone = false;
bool backgroundAudio = false;

void startRendering() { renderingEnabled = true; }
void stopRendering() { renderingEnabled = false; }

App::App(const std::string& resourceDir, const std::string& documentsDir,
         const std::string& cachesDir, const std::string& workDir) {
  mainApp = this;
  installAppHooks();
  std::srand(unsigned(std::clock()));
  std::fill(std::begin(batteryImages), std::end(batteryImages), nullptr);
  batteryLevel = 1.0f;
  shownBatteryLevel = 0.0f;
  _fileSystem = std::make_unique<FileSystem>(resourceDir, documentsDir, cachesDir);
  if (!workDir.empty()) _fileSystem->setWorkRoot(workDir);
  mainFileSystem = _fileSystem.get();
  setGfxFileSystem(_fileSystem.get());
  setAudioFormatChangedHandler(&appAudioFormatChanged);
  // The documents folder is laid out, filled from the bundle and migrated before anything
  // reads a file; the clean-up comes last.
  _documentsLayout = layOutDocuments(*_fileSystem);
  cleanDocFolder();
}

App::~App() = default;

// The order of start-up is fixed: each subsystem may use the ones made before it. Steps whose
// subsystem is not part of the program yet are marked where they belong.
void App::init(int width, int height) {
  // Until the last step, the widget callbacks that save the configuration find this false
  // (also when an earlier App of the same process finished its start-up).
  initDone = false;
  // 1. The drawing context.
  mainGraphics = new Graphics(width, height);
  // 2. The font set, at the screen's scale.
  mainFontSet = new FontSet(screenScale);
  // 3. The console.
  mainConsole = new Console();
  // 4. The profiler (its map stays empty).
  mainProfiler = new Profiler();
  // 5. The scale table.
  mainScaleTable = new ScaleTable();
  // 6. The shared Lua state that reads every user file (sandboxed, no library opened).
  mainLuaState = createLuaState();
  // 7. The phrase recorder, stopped, overdub off (which marks the host's overdub trigger).
  recorderPanel = new RecorderPanelViews();
  mainPhraseRecorder = new PhraseRecorder();
  mainPhraseRecorder->setPanel(recorderPanel);
  mainPhraseRecorder->setLoop(false);
  // 8. The clip recorder: idle, its ring allocated once.
  if (!mainClipRecorder) mainClipRecorder = new ClipRecorder();
  // 9. The count-in: inactive, 4 beats, owned by the recorder.
  mainCountIn = new CountIn();
  mainPhraseRecorder->setCountIn(mainCountIn);
  // 10. The MIDI input client and its virtual port (the back end keeps 1024 messages and
  //     ignores system exclusive and active sensing, keeping timing).
  if (!midiIn) midiIn = MidiInput::createSystem(kMidiClientName).release();
  if (midiIn->available()) midiIn->openVirtualPort(kVirtualMidiPortName);
  // 11. The MIDI output client, unless openMidiOutput made it already; no port opened here.
  if (!midiOut) midiOut = MidiOutput::createSystem(kMidiClientName).release();
  // 12. The widget pictures.
  loadWidgetImages(Layout::instance() ? Layout::instance()->deviceClass() : 1);
  // 13. The root window.
  mainWindow = new Window(width, height);
  mainWindow->setInitDoneFlag(&initDone);
  mainWindow->_hooks.drawAfterTree = [] { mainApp->drawBattery(); };
  mainWindow->_hooks.hideKeyboard = [] { shellDisableTextField(); };
  // 14. The engine, and the render chain the device's callback drives.
  mainSynth = new Synth();
  mainSynth->setMidiInput(midiIn);
  mainSynth->setMidiOut(midiOut);
  mainPhraseRecorder->setEngineLock(&mainSynth->eventMutex());
  setBlockRenderFunction(
      [](void*, float* buffer, int frames) { appRenderAudio(buffer, frames); }, nullptr);
  // 15. The pages, every control's start value reaching the engine through its callback, then
  //     the preset "Default" with its timbres; then the engine's binding to the views it reads,
  //     filled once before audio starts.
  mainSynth->setTimbreFolders(_fileSystem->documentsRoot(), _fileSystem->cachesRoot());
  buildAllPages();
  // The mode switches the start values queued (mono, legato, hold) run now, while no audio
  // runs: run in the first block instead, their release would cut a note arriving in it.
  mainSynth->processEvents();
  // The phrase recorder drives the RECORD panel's toggles; the engine runs the recorders.
  setRecorderToggles(recorderToggles.play, recorderToggles.record, recorderToggles.overdub);
  mainSynth->setRecorders(mainPhraseRecorder, mainFourTrack, mainCountIn);
  // The engine reads the tempo, the sync switches, the wheels, the matrix and the pad through
  // pointers resolved here, once, before audio starts; the sink tells the app and the widgets
  // about hold and program changes.
  _engineUi = std::make_unique<AppEngineUi>();
  _engineUi->setViews(bindEngine(*mainSynth, *mainWindow, _engineUi.get()));
  // The count-in, the phrase recorder and the four-track start at the tempo button's tempo.
  if (auto* tempo = dynamic_cast<BPMButton*>(mainWindow->findView("pad:bpm"))) tempo->applyTempo();
  // 16. One note started and released at once, before audio runs, so that the engine's
  //     first real note does not meet a never-used voice.
  {
    NoteStart warmUp;
    warmUp.noteId = 69;
    warmUp.note = 69;
    warmUp.channel = -1;
    warmUp.velocity = 1.0f;
    mainSynth->noteOn(warmUp);
    mainSynth->noteOff(69, -1, false);
  }
  // 17. The CC parameter table; it also starts the MIDI lights' fading. Every message queued
  //     for MIDI out flashes the out light.
  buildCcParams();
  midiOut->setActivityHook(&flashMidiOut);
  // 18. The configuration, driving the setup page's widgets; the saved ports reopen. It lives
  //     where the documents layout found room for it beside the user's files.
  setConfigurationPath(_documentsLayout.settingsPath);
  LoadConfiguration();
  // What its callbacks queued (a port reopened releases every voice) runs now, not in the
  // first audio block, where it would cut a note arriving there.
  mainSynth->processEvents();
  // 19. No channel pressure pending.
  mainSynth->pendingChannelPressure.store(0);
  mainSynth->channelPressurePending.store(false);
  // 20. Lay the tree out once.
  mainWindow->doLayout();
  // 21. The keyboard "scl:top" fits its shown range to its width.
  if (auto* keyboard = dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top"))) keyboard->fitKeyRange();
  // 22. Done: from now on, widget callbacks save the configuration and restart audio.
  initDone = true;
  // What the documents layout could not finish (a migration kept for the next start) is told
  // once the window can show it.
  if (!_documentsLayout.notice.empty()) showServiceAlert(_documentsLayout.noticeTitle(), _documentsLayout.notice);
}

void App::frame(double time) {
  shellFlushTriggerStates();
  if (mainSynth) mainSynth->movePostedOverflow();
  // A MIDI program change, recorded by the engine on the audio thread: the preset loads here,
  // on the main thread, once per request.
  if (_engineUi) {
    const int program = _engineUi->programRequest.take();
    if (program >= 0) selectPreset(program);
  }
  // What the import worker posted: status texts, finished clips and pastes, failures.
  drainSongImport();
  // A chosen MIDI port that went away (its program closed, the JACK server stopped) shows
  // "Off" and why, without waiting for Refresh.
  followGoneMidiPorts();
  if (!renderingEnabled) return;
  ProfileScope frameScope("frame");
  ProfileScope gfxScope("gfx");
  // Pending channel pressure: sent when "setup:chan" is on; cleared either way.
  sendPendingChannelPressure(*mainSynth);
  updateRecorderProgress();
  updateMidiLights(*mainWindow);
  // Control Change received since the last frame moves its controls here, on the main thread,
  // before the touches of this frame.
  incomingCcQueue.drain();
  if (_engineUi) _engineUi->showBendRangeFromRpn(*mainWindow);
  mainWindow->runCommands();
  mainWindow->doLayout();
  mainWindow->render(time);
  AutoRelease::sweep(mainSynth->eventMutex());
  mainGraphics->flush();
  drawVoiceTrails();
  // Overlays: each drawn at its absolute place, over everything.
  mainWindow->drawOverlays(time);
  mainGraphics->flush();
}

void App::renderAudio(float* buffer, int frames) { mainSynth->render(buffer, frames); }

void App::receiveMidi(int status, int data1, int data2) {
  if (mainSynth)
    mainSynth->injectMidiMessage(uint8_t(status), uint8_t(data1), uint8_t(data2));
}

void App::setInterAppConnected(bool connected) {
  if (mainSynth) mainSynth->setInterAppConnected(connected);
}

void App::setBackgroundAudio(bool on) { backgroundAudio = on; }

void App::audioFormatChanged() {
  // The tempo button re-derives the count-in, recorder and four-track lengths from the new
  // rate (without the button, the engine's tempo does); the recorder's buffer is replaced
  // (allocated outside the engine lock, swapped inside it, the old one freed after).
  if (auto* tempo = mainWindow ? dynamic_cast<BPMButton*>(mainWindow->findView("pad:bpm")) : nullptr)
    tempo->applyTempo();
  else if (mainSynth)
    applyTempo(mainSynth->tempo());
  if (mainPhraseRecorder) mainPhraseRecorder->resize();
}

void App::applyTempo(float bpm) {
  if (mainCountIn) {
    // The count-in's beat length is read by the audio thread.
    OptionalLock lock(mainSynth ? &mainSynth->eventMutex() : nullptr);
    mainCountIn->applyTempo(bpm);
  }
  if (mainPhraseRecorder) mainPhraseRecorder->applyTempo(bpm);
  if (mainFourTrack) mainFourTrack->setTempo(bpm);
}

void App::adoptMidiClients(std::unique_ptr<MidiInput> input, std::unique_ptr<MidiOutput> output) {
  if (input) midiIn = input.release();
  if (output) midiOut = output.release();
}

void App::openMidiOutput() {
  if (!midiOut) midiOut = MidiOutput::createSystem(kMidiClientName).release();
  if (midiOut->available()) midiOut->openVirtualPort(kVirtualMidiPortName);
}

void App::closeMidiPorts() {
  // What is due within 100 ms still goes out, before the ports close; then the notes still
  // sounding on the synths we play (a key held at the quit) get their note offs, through the
  // chosen port and the virtual one.
  if (midiOut) midiOut->stopSender();
  if (midiOut) midiOut->endSoundingNotes();
  if (midiIn) midiIn->closePort();
  if (midiOut) midiOut->closePort();
}

void App::cleanDocFolder() { cleanDocumentsFolder(*_fileSystem, _documentsLayout); }

void App::loadRecorderWav(const std::string& path) {
  if (!mainPhraseRecorder || mainPhraseRecorder->loadWav(path) < 0) return;
  // The play toggle's callback starts the loop; without the toggle, it starts here.
  recorderPanel->set(RecorderPanel::kPlay, true);
  if (mainPhraseRecorder->state() != PhraseRecorder::kPlaying) recorderTogglePlay();
}

bool App::exportRecorderLoop() {
  if (!mainPhraseRecorder || mainPhraseRecorder->playLength() == 0) return false;
  const std::string path = _fileSystem->workPath(kClipboardFileName);
  std::string error;
  if (!mainPhraseRecorder->exportLoop(path, int(SR), &error)) {
    showServiceAlert("Export failed", error);
    return false;
  }
  appAudioCopy(path);
  return true;
}

void App::pasteToFourTrack(const std::string&) {
  // Hands a pasted sound to the four-track: comes with the four-track.
}

// The phrase recorder's transport: play, record after a count-in, overdub, clear.
void App::recorderTogglePlay() {
  if (!mainPhraseRecorder) return;
  mainPhraseRecorder->togglePlay();
  mainCountIn->stop();
}

void App::recorderToggleRecord() {
  if (!mainPhraseRecorder) return;
  {
    std::lock_guard<Mutex> lock(mainSynth->eventMutex());
    mainCountIn->start(CountIn::kRecorder);
  }
  mainPhraseRecorder->toggleRecord();
}

void App::setRecorderOverdub(bool on) {
  if (mainPhraseRecorder) mainPhraseRecorder->setLoop(on);
}

void App::recorderClear() {
  if (!mainPhraseRecorder) return;
  mainPhraseRecorder->stop();
  mainCountIn->stop();
}

void App::setRecorderToggles(Toggle* play, Toggle* record, Toggle* overdub) {
  if (recorderPanel) recorderPanel->setToggles(play, record, overdub);
}

void App::setScaleLock(bool on) {
  if (mainSynth) mainSynth->scaleLock.store(on);
  if (View* lock = mainWindow ? mainWindow->findView("scl:lock") : nullptr) {
    if ((lock->value() > 0) != on) lock->setValue(on ? 1.0f : 0.0f);
  }
  shellSetScaleLockTriggerState(on);
}

// Preset stepping on the list "pad:presets" comes with the preset browser.
void App::previousPreset() { previousPresetInList(); }
void App::nextPreset() { nextPresetInList(); }
void App::selectPreset(int index) { selectPresetInList(index); }

namespace {
void nudgeOrbitRate(float delta) {
  View* rate = mainWindow ? mainWindow->findView("lfo:rate") : nullptr;
  if (!rate) return;
  rate->setValue(std::clamp(rate->value() + delta, 0.0f, 1.0f));
}
}  // namespace

void App::orbitSlower() { nudgeOrbitRate(-0.1f); }
void App::orbitFaster() { nudgeOrbitRate(0.1f); }

void App::setHold(bool on) {
  if (mainSynth) mainSynth->setHold(on);
}

void App::drawBattery() {
  const int n = int(std::clamp(shownBatteryLevel * 22.0f + 0.5f, 0.0f, 22.0f));
  if (!batteryImages[n]) {
    batteryImages[n] = new Image("graphics/UI/Battery/" + std::to_string(n + 1) + ".png");
  }
  DrawState& state = mainGraphics->state();
  state.r = state.g = state.b = 1.0f;
  state.a = 0.7f;
  batteryImages[n]->drawScaled(Layout::instance()->point(17), 1.0f, 1.0f);
  shownBatteryLevel += (batteryLevel - shownBatteryLevel) * 0.05f;
}

void App::drawVoiceTrails() {
  if (mainWindow && mainWindow->modalPopup()) {
    xyPadDrawn = false;
    return;
  }
  if (!xyPadDrawn) return;
  xyPadDrawn = false;
  auto* pad = dynamic_cast<XYPad*>(mainWindow ? mainWindow->findView("pad:xy") : nullptr);
  if (!pad || !mainSynth) return;
  // One short hold of the engine lock copies every sounding voice's trail; the drawing
  // happens after it is released.
  Point points[Synth::kVoices][Trail::kCapacity];
  int counts[Synth::kVoices] = {};
  {
    std::lock_guard<Mutex> hold(mainSynth->eventMutex());
    for (int i = 0; i < Synth::kVoices; ++i)
      counts[i] = mainSynth->voices[i].isRendering() ? pad->trail(i).copyPoints(points[i]) : 0;
  }
  GlApi& g = gl();
  g.enable(GL_BLEND);
  g.blendFunc(GL_ONE, GL_ONE);
  for (int i = 0; i < Synth::kVoices; ++i) {
    const Voice& v = mainSynth->voices[i];
    if (counts[i] > 0) pad->trail(i).drawPoints(points[i], counts[i], v.trailRed, v.trailGreen, v.trailBlue);
  }
  mainGraphics->flushImagesAdditive();
}

void updateRecorderProgress() {
  PhraseRecorder* recorder = mainPhraseRecorder;
  if (!recorder) return;
  // A recording that filled the buffer ends here, on the main thread, as record would: the
  // record toggle's callback ends it, or (without the toggle) the recorder's own operation.
  if (recorder->takeFullRequest() && recorder->state() == PhraseRecorder::kRecording) {
    if (mainApp->recorderPanel) mainApp->recorderPanel->set(RecorderPanel::kRecord, false);
    if (recorder->state() == PhraseRecorder::kRecording) mainApp->recorderToggleRecord();
  }
  if (mainApp->recorderPanel) mainApp->recorderPanel->showBlink(recorder->blinkPicture());
  View* busy = mainWindow ? mainWindow->findView("rec:busy") : nullptr;
  View* play = mainWindow ? mainWindow->findView("rec:play") : nullptr;
  if (busy) busy->storeValue(0.0f);
  if (play) play->storeValue(0.0f);
  const int length = recorder->playLength();
  if (recorder->state() == PhraseRecorder::kRecording) {
    if (busy) busy->storeValue(float(recorder->recordedCount()) / float(recorder->capacity()));
  } else if (recorder->gainTarget() != 0.0f && length != 0) {
    if (play) play->storeValue(float(recorder->position()) / float(length));
  }
}
