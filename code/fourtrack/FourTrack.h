// FourTrack: the four-track recorder's root view and the one owner of its state: the four
// tracks, the ruler, the transport and its buttons, the project's name and working folder.
//
// Transport (main thread): onPlay, onPause, stop, onRecord, onRewind. The engine calls
// updateTrackGains once per block and processFrame once per frame (FourTrackEngine); the
// count-in calls startRecording when it ends (CountInListener).
//
// Threads: the transport, seek and the project reset change what the audio thread reads
// (playheads, current clips, the song position) under the engine lock, briefly; the
// `...Locked` forms assume the caller holds it. state, previousState, armedTrack,
// soloTrack, the gain targets and the button lights are atomics. The audio thread never
// touches a widget: startRecording changes the lights' state, and the main thread shows it
// on the buttons (showLights, every frame).
//
// Ownership: the tracks and the ruler are children (never freed); each clip owns its player,
// and a clip that leaves the project is released for the AutoRelease sweep (discardClip). Exactly one FourTrack exists (mainFourTrack); it is never destroyed while the
// app runs.
#pragma once

#include "dsp/CountIn.h"
#include "dsp/FourTrackEngine.h"
#include "ui/View.h"
#include "util/FileSystem.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

class Clip;
class ClipRecorder;
class Mutex;
class PhraseRecorder;
class Timeline;
class Track;

// The default hand-over of a finished mix: the upload, the audio copy or the sharing export
// (through fourTrackHooks).
void handOverMixToShell(int target, const std::string& path, const std::string& name);

enum TransportState : int {
    Playing = 0,
    Recording = 1,
    Paused = 2,
    Stopped = 3,
    RecordRequested = 4,
};

enum TransportButton : int { kPauseButton, kPlayButton, kRecordButton, kStopButton, kNumTransportButtons };

class FourTrack : public View, public FourTrackEngine, public CountInListener {
public:
    static constexpr int kNumTracks = 4;
    static constexpr int kStatusFrames = 120;
    // A failure stays on the status line long enough to be noticed and read: 3 s, and 1/12 s
    // more for each character of its text.
    static constexpr int kFailureNoticeFrames = 180;
    static constexpr int kFailureFramesPerCharacter = 5;
    static int failureStatusFrames(const std::string& text);

    // workRoot, the instance's own working folder (FileSystem::workRoot), ends in "/". Empties
    // the working project under it: a start begins with an empty project.
    FourTrack(const ViewRect& frame, const std::string& workRoot, Mutex* engineLock, CountIn* countIn);
    ~FourTrack() override;

    // The rows and the ruler, as the page's load builds them (each track takes trackCount as
    // its index). Main thread, before audio reads them.
    Track* addTrack(Track* track);
    void setTimeline(Timeline* ruler);

    // ---- transport (main thread) ----
    void onPlay();
    void onPause();
    void stop();
    // Engine lock held (a mix-down's end on the audio thread).
    void stopLocked();
    void onRecord();
    void onRewind();
    // Audio thread (count-in end) or the caller of CountIn::start: RecordRequested becomes
    // Recording. The clip file and its writer come with the clip recorder.
    void startRecording() override;

    // ---- timing and project (main thread) ----
    void setTempo(float bpm);
    void resetProject(bool cleanup);
    void clearWorkingFolder();
    // The folder clips live in: the working root + projectDir.
    std::string workingFolder() const { return _workRoot + projectDir; }
    // Status line: text shown for 120 frames.
    void setStatus(const std::string& text);
    // A failure on the status line (what was not done, and why): shown for at least
    // failureStatusFrames(text), and after that until the user next touches the page, unless
    // a later status takes its place. A take that failed while the musician played, looking
    // at the keys, is still there to read when they look back.
    void setFailureStatus(const std::string& text);
    // True while the status line holds a failure the user has not acted on since.
    bool statusHeld() const { return _statusHeld; }
    // A touch on the page or on anything on it: the user acted.
    void onTouchWithin(View* taker) override;
    // The music-library import was cancelled.
    void onImportCancelled() { importTrack = nullptr; }

    // ---- clips (main thread) ----
    // Ownership: a clip on a track belongs to the project until it leaves it; a clip Cut or
    // Copied is also held by keptClip. A clip that leaves (removed from its track and not the
    // kept clip, or a kept clip that is on no track when another replaces it) is released:
    // its player and its share of the file's mapping go at once, the object at the next
    // AutoRelease sweep (under the engine lock), when nothing can reach it any more.
    void addClip(Track* track, Clip* clip);
    // Takes the clip off its track under the lock, then releases it (unless it is kept).
    void removeClip(Track* track, Clip* clip);
    // A clip already off its track (the track's readers let go of it under the lock) leaves
    // the project, unless it is the kept clip.
    void discardClip(Clip* clip);
    // Cut, Copy and the clears (null): the kept clip changes, and one it replaces that is on
    // no track leaves the project.
    void setKeptClip(Clip* clip);
    Clip* findClipAt(const Track* track, float t) const;
    // Engine lock held: song position and every playhead to t, clips seeked (no snap).
    void seekLocked(double t);
    bool snapOn() const;

    // ---- recording (ClipRecording.cpp) ----
    // True while a take runs or is paused (state or previousState Recording).
    bool recordingOrPaused() const
    {
        return state.load() == Recording || (state.load() == Paused && previousState.load() == Recording);
    }
    // Main thread, every frame: the placeholder of a started take appears, grows with the
    // samples written and a failed or full take ends with its status.
    void updateRecordingClip();
    // The take's start, bars (noted by startRecording on the audio thread).
    double recordingStartBar() const { return _recordingStartBar.load(std::memory_order_relaxed); }

    // ---- editing and undo (ClipEditing.cpp) ----
    // The undo snapshot ("project.backup" in the working folder).
    void takeSnapshot();
    // Undo: the snapshot read back. False when there is none.
    bool undo();
    // Clip menu items 0 "Cut", 1 "Copy", 2 "Split", 3 "Loop" on selectedClip.
    void onClipMenuItem(int item);
    // Project menu items 0 "Undo", 1 "New project", 7 record source, 8 follow song; items
    // 0 to 4 are ignored while recording. Returns the item's new text for 7 and 8, else null.
    const char* onProjectMenuItem(int item);
    const char* recordSourceText() const { return recordAll.load() ? "Record All" : "Record Synth"; }
    const char* followSongText() const { return followSong ? "Follow Song On" : "Follow Song Off"; }
    // The import finished ("done"): the clipboard file becomes a clip on importTrack.
    void onClipImported();
    // An audio paste: the file becomes a clip on pasteTargetTrack (ignored without one).
    void onAudioPasted(const std::string& path);
    // A new clip moved the song position to its end: the view follows.
    void followNewClip(Track* track, Clip* clip);
    // The instance's own working folder, ending in "/".
    std::string workRoot() const { return _workRoot; }

    // ---- named projects (ProjectStore.cpp) ----
    // The prompt's Save: the name (spaces trimmed) checked, then the save and its status.
    void onSaveProject(const std::string& text);
    // The browser's Load: the project read back, or the current work left as it was.
    void onLoadProject(const std::string& name);
    // The documents folder (ending in "/"), home of "projects/".
    std::string documentsRoot;

    // Knobs the page builds (null before); the project file reads and sets their values.
    View* levelKnob = nullptr;
    View* metronomeKnob = nullptr;
    // Track that receives the next audio paste.
    Track* pasteTargetTrack = nullptr;

    // ---- engine side (audio thread, engine lock held) ----
    void updateTrackGains() override;
    // The mix at the playback level `level`, over up to `frames` frames (interleaved); while
    // a mix-down renders, one silent frame, which renders the next 32 mix frames.
    int processBlock(float* out, const float* in, int frames) override;
    // One frame of processBlock.
    void processFrame(float out[2], const float in[2]) { processBlock(out, in, 1); }
    // The mix before the playback level (the mix-down also renders through it), over up to
    // kMixBlock frames; in may be null (silence). With `endTime`, the run ends after the
    // first frame that moves the song position past it. Returns the frames mixed. The same
    // samples as mixing the frames one at a time.
    int mixBlock(float* out, const float* in, int frames, double endTime = HUGE_VAL);
    // One frame of mixBlock.
    void mixFrame(float out[2], const float in[2]) { mixBlock(out, in, 1); }
    static constexpr int kMixBlock = 128;
    // Audio thread, engine lock held: up to 32 mix frames into the writer's ring.
    void renderMixFrames();
    bool recordingTransport() const override { return state.load(std::memory_order_relaxed) == Recording; }
    bool recordsAll() const override { return recordAll.load(std::memory_order_relaxed); }
    // The block's recorded frames to the clip recorder.
    void recordBlock(const float* samples, int frames) override;

    // ---- lights ----
    bool isLit(TransportButton b) const { return (_lights.load(std::memory_order_relaxed) >> b) & 1u; }
    // Main thread, every frame: the buttons show the lights' state.
    void showLights();

    // Per frame: the lights, the growing take, the children, the render's progress and end
    // report, follow song, the blinking buttons and the status line.
    void draw(double frameTime) override;
    // Follow song: the bar grid scrolls to keep the song position in view while it moves.
    void followSongStep();
    // The record button flashes with the count-in's beats; the pause button blinks.
    void blinkTransport();

    // ---- mix-down (Mixdown.cpp) ----
    // Main thread: renders bar 0 to the end of the last clip into "_clipboard.wav" in the
    // working folder, 32 mix frames per engine frame, behind the "Rendering mix..." alert.
    void startMixdown();
    // Engine lock held (audio thread at the end, main thread at Stop): the render ends, the
    // transport stops. The writer is joined by the main thread (completeMixdown).
    void finishMixdown();
    // Main thread: the alert's Stop. Acts only while a render runs.
    void onStopRender();
    // Main thread, every frame: the progress status, and once a render ended its file
    // completed, the alert closed, the report and the hand-over by mixTarget.
    void showRenderProgress();
    void completeMixdown();
    // The file a finished render leaves.
    std::string mixPath() const { return _workRoot + kClipboardFileName; }
    // Hands a finished mix over (target 1 upload, 2 audio copy, 3 sharing export).
    void (*handOverMix)(int target, const std::string& path, const std::string& name) = handOverMixToShell;
    std::atomic<float> renderEnd{0.0f};
    int renderFrameCounter = 0;
    std::atomic<bool> renderFinished{false};
    std::atomic<bool> renderCancelled{false};
    // The render's writer thread and its ring (the audio thread does no file work).
    std::unique_ptr<ClipRecorder> mixWriter;

    // ---- the page (FourTrackPage.cpp) ----
    // Builds the page once: meters, menus, tracks, ruler, transport bar, knobs, count-in
    // selector, options and snap.
    void load() override;
    // The growing take's time or the status message, at layout point 158.
    void drawStatusLine();
    // The page ignores touches itself; its children take them.
    void onTouchBegin(int, double, Point, const TouchInfo&, unsigned) override {}
    CountIn* countIn() const { return _countIn; }
    // The count-in selector ("Off", "4", "8", "16"; null before the page is built) and the
    // beats it chose (without it, the count-in's own).
    View* countInSelector = nullptr;
    int countInLength() const;
    // Main thread: the selector's beats to the count-in and to the RECORD looper, which start
    // their takes on the same click.
    void applyCountInLength();
    // The RECORD panel's looper (mainPhraseRecorder when the page is made; null in tests
    // without one).
    PhraseRecorder* phraseRecorder = nullptr;
    bool pageBuilt = false;

    Mutex* engineLock() const { return _engineLock; }

    // The recorder's state as the page, the transport and the project file read it.
    std::atomic<bool> recordAll{false};
    bool followSong = false;
    std::string projectDir = "_project";
    std::string projectName = "Untitled";
    std::string recordingClipName;
    float level = 1.0f;
    std::atomic<float> levelTarget{1.0f};
    float levelCoeff;
    std::string statusText;
    int statusFrames = 0;
    std::atomic<int> state{Stopped};
    std::atomic<int> previousState{3};
    int trackCount = 0;
    std::atomic<int> soloTrack{-1};
    std::atomic<int> armedTrack{-1};
    Clip* keptClip = nullptr;
    Clip* selectedClip = nullptr;
    // Transport switches (a Switch shows its on or off picture by its value), null until
    // the page builds them; the lights skip those.
    View* buttons[kNumTransportButtons] = {};
    View* rewindButton = nullptr;
    View* snapToggle = nullptr;
    Track* tracks[kNumTracks] = {};
    Timeline* timeline = nullptr;
    Track* importTrack = nullptr;
    std::atomic<bool> rendering{false};
    int mixTarget = 0;
    int clipCounter = 0;
    // Shows the shared alert (title, message under it, "" for none, button).
    void (*showAlert)(const char* title, const char* message, const char* button);

private:
    void setLit(TransportButton b, bool lit);

    // mixBlock's scratch: each track's frames, the master fade and the playback level per
    // frame, and which frames mix.
    float _trackLeft[kNumTracks][kMixBlock] = {};
    float _trackRight[kNumTracks][kMixBlock] = {};
    float _blockGain[kMixBlock] = {};
    float _blockLevel[kMixBlock] = {};
    bool _blockMixing[kMixBlock] = {};
    void resetLights();

    // The status is a failure that waits for the user's next touch on the page.
    bool _statusHeld = false;
    std::string _workRoot;
    Mutex* _engineLock;
    CountIn* _countIn;
    std::atomic<unsigned> _lights{0};
    // Main thread: the take's file and writer at Record; false when the file failed.
    bool prepareTake();
    // Main thread, outside the lock, after a stop: the writer joined, the clip made (or an
    // unstarted take dropped).
    void finishTake();
    // "recording failed", and the recorder's reason after a colon when it gave one.
    std::string recordingFailedText() const;
    // "render failed", and the mix writer's reason after a colon when it gave one.
    std::string renderFailedText() const;

    // The take's track and the clip number it took, fixed at Record.
    int _takeTrack = -1;
    int _takeNumber = -1;
    // Lost samples of the take already reported.
    int64_t _lostShown = 0;
    std::atomic<double> _recordingStartBar{0.0};
    // The song position when Record was pressed (or a seek during the count-in): the take's
    // start. Written under the engine lock.
    std::atomic<double> _recordOrigin{0.0};
    std::atomic<bool> _takeStarted{false};
};

extern FourTrack* mainFourTrack;
// The engine lock of mainFourTrack; null while there is none.
Mutex* mainFourTrackEngineLock();
