// Synth: the one sound engine object.
//
// Owns the four voices, the 23 named smoothed parameters the widgets drive, the event queue
// the user interface posts notes to, the MIDI input state, the modulation and effect state
// and the timbre names. Synth::render makes one block of interleaved stereo float samples on
// the audio thread; its order of work is fixed (see Synth.cpp).
//
// Threads: render, processEvents and the note operations run on the audio thread. The user
// interface posts events (postEvent), sets parameters under eventMutex(), and writes the mode
// flags, envelope settings and accelerometer targets as single atomic values. The binding to
// the interface is filled once on the main thread before audio starts.
//
// Other units add their members in the marked sections below.
#pragma once

#include "dsp/Effects.h"
#include "dsp/EngineBinding.h"
#include "dsp/EngineRates.h"
#include "dsp/EventRing.h"
#include "dsp/FourTrackEngine.h"
#include "dsp/MidiEvent.h"
#include "dsp/MidiInputQueue.h"
#include "dsp/MidiInputRules.h"
#include "dsp/MidiInputSource.h"
#include "dsp/MidiMessage.h"
#include "dsp/PitchNoise.h"
#include "dsp/OnePole.h"
#include "dsp/SmoothedParam.h"
#include "dsp/TimbreLoader.h"
#include "dsp/TimbrePreview.h"
#include "dsp/TimbreTable.h"
#include "dsp/Voice.h"
#include "dsp/VoiceDisplay.h"
#include "util/Clock.h"
#include "util/Mutex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CountIn;
class MidiOutSink;
class PhraseRecorder;

// One entry of the held-note list (mono legato).
struct HeldNote {
    int noteId = 0;
    int note = 0;
    int channel = -1;
    float pitch = 0.0f;  // the note as a float (a slide may make it fractional)
    float touch = 0.0f;
    float pressure = 0.0f;
    float inclination = 0.0f;
    bool stylus = false;
};

// A point of the recorded XY path: x and y relative to the pad's origin, in points; z 0..1.
// Each coordinate is one relaxed atomic: the pad edits the path on the main thread while the
// audio thread reads it.
struct XyPathPoint {
    std::atomic<float> x{0.0f};
    std::atomic<float> y{0.0f};
    std::atomic<float> z{0.0f};

    void set(float px, float py, float pz)
    {
        x.store(px, std::memory_order_relaxed);
        y.store(py, std::memory_order_relaxed);
        z.store(pz, std::memory_order_relaxed);
    }
};

class Synth {
public:
    static constexpr int kVoices = 4;
    static constexpr int kParams = 23;
    static constexpr int kMatrixSlots = 16;
    static constexpr int kChannels = 16;
    static constexpr int kTimbreSlots = 9;  // 0-7 and the preview slot 8
    static constexpr int kHeldNoteCapacity = 128;
    static constexpr int kPathPoints = 256;
    static constexpr int kMixTableSize = 512;

    Synth();
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Main thread, before audio starts (or with the audio stopped).
    void bind(const EngineBinding& binding)
    {
        _binding = binding;
        _modWheelJumps = binding.modWheelJumps ? binding.modWheelJumps->load() : 0;
        _pitchWheelJumps = binding.pitchWheelJumps ? binding.pitchWheelJumps->load() : 0;
    }
    const EngineBinding& binding() const { return _binding; }
    void setMidiOut(MidiOutSink* sink) { _midiOut = sink; }
    MidiOutSink* midiOut() const { return _midiOut; }

    // Audio thread only; frames 1..4096 (in practice NStep); out holds 2 x frames floats.
    // Takes the event mutex for the whole preamble and frame loop; allocates nothing in the
    // frame loop.
    void render(float* out, int frames);

    // ---- note events ----
    // Any thread; takes effect at the next block. The engine takes ownership. Posting never
    // allocates under the event mutex: when the fixed queue is full the event waits, in order,
    // in the posters' overflow list (outside the engine lock), which the next post or
    // movePostedOverflow moves in. Nothing posted is ever dropped.
    void postEvent(MidiEvent* event);
    // Main thread, once per frame: moves waiting overflow events into the queue.
    void movePostedOverflow();
    // Events waiting outside the queue (posters' side).
    std::size_t postedOverflowCount();
    // Audio thread, start of the block (before the engine lock).
    void processEvents();
    // Audio thread (events, MIDI input).
    void noteOn(const NoteStart& n);
    void noteOff(int noteId, int channel, bool offFlag);
    void slideNote(int noteId, const NoteRetarget& to);
    Voice& allocateVoice(int noteId, int channel);
    void releaseAllVoices();
    // Audio thread: empties the held-note list and clears the latest note id.
    void clearHeldNotes();
    // Audio thread, end of the block: copies each voice's shown state into voiceDisplay.
    void publishVoiceDisplay();

    // Hold, mono and legato switches. Any thread: the change (and the release of every voice
    // and emptying of the held-note list that goes with it) is queued and runs between two
    // blocks. setHold also tells the interface (EngineUiSink::holdChanged) at once.
    void setHold(bool on);
    void setMono(bool on);
    void setLegato(bool on);
    // Audio thread: applies a queued switch.
    void applyMode(SynthEventSetMode::Mode mode, bool on);

    // ---- parameters ----
    // The parameter for a widget name, or null. The map is fixed after construction.
    SmoothedParam* param(const std::string& viewName) const;
    const std::map<std::string, SmoothedParam*>& params() const { return _paramMap; }
    // UI thread: sets a parameter from a widget value under the event mutex.
    void setParamFromControl(const std::string& viewName, float controlValue);

    Mutex& eventMutex() { return _eventMutex; }

    // The engine's random generator (shared by the pitch noise and the voices' detune):
    // seed = seed x 16807, wrapping at 32 bits.
    std::uint32_t nextRandom() { return advanceNoiseSeed(_noiseSeed); }

    // ---- MIDI-out timing ----
    // Host time in ticks (hostNanoseconds); 1 ms = ticksPerMs() ticks. A test gives the engine
    // and the MIDI output the same clock of its own.
    void setHostClock(HostClock clock) { _hostClock = clock; }
    std::uint64_t hostTime() const { return _hostClock(); }
    static std::uint64_t ticksPerMs() { return 1000000; }  // the host clock counts nanoseconds
    // Audio thread: the due time, in host time, for a send now: the clock's reading, or later
    // when the last legato transition has not finished by then. Every message that the engine
    // sends carries its due time, so no clock reading later (in the output) can move it ahead of
    // what was sent before.
    std::uint64_t sendDueNow() const
    {
        const std::uint64_t now = hostTime();
        return now > nextAllowedSendTime ? now : nextAllowedSendTime;
    }
    std::uint64_t nextAllowedSendTime = 0;

    // ---- MIDI input (the MIDI input unit implements these in SynthMidi.cpp) ----
    // Any thread (the host's MIDI callback): appends to the injected queue, read while the
    // inter-app connection is on. A full queue drops the message.
    void injectMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double timestamp = 1.0);
    // Audio thread: the next message from the injected queue (while inter-app is connected),
    // else from the input port; returns its time stamp, or -1.0 when there is none.
    double nextMidiMessage(std::uint8_t bytes[3]);
    // Audio thread, before the engine lock: applies one message; nothing for timestamp -1.0.
    void handleMidiMessage(const std::uint8_t bytes[3], double timestamp);
    // Audio thread, step 2 of the block: drains both inputs (at most kMaxMidiPerBlock messages).
    void pollMidiInput();
    void setInterAppConnected(bool connected);
    // Main thread ("setup:bend"): range index into kBendRangeTable; clears the RPN range.
    void setBendRange(int index);
    void applyRpnBendRange();
    // Main thread, before audio starts: the input port the engine polls (null = none). The
    // port guards itself: the engine only tries its lock, so it may be reopened at any time.
    void setMidiInput(MidiInputSource* input) { _midiInput = input; }
    // Any thread, lock-free (a MIDI port about to be replaced): every voice is released and the
    // held-note list emptied on the audio thread before it applies any MIDI message read after
    // this call, and at the latest at the start of the next block. A note that arrives from the
    // new port as soon as it opens therefore sounds: the release never comes after it.
    void releaseAllBeforeNextInput() { _releaseBeforeInput.store(true, std::memory_order_release); }
    static constexpr int kMaxMidiPerBlock = 4096;

    // ---- timbres (the timbre unit implements these in SynthTimbres.cpp) ----
    // Main thread only, never the audio thread (it reads files and converts for
    // milliseconds). Loads slots 0-7 from timbreNames and copies slot 7 to slot 8, or,
    // while previewing, loads only slot 8. Sets timbreCategories and timbreLoadStates.
    void loadTimbres();
    // Audio thread: adds one frame of the timbre preview to left and right.
    void renderTimbrePreview(float& left, float& right);
    // Main thread, before the first load: where timbres and their cache live (each root
    // ends in "/"). Without it every slot loads as missing.
    void setTimbreFolders(const std::string& documentsRoot, const std::string& cachesRoot);
    // Main thread: the timbre list that finds names ("pad:tab"); null = read the
    // documents' "categories" folder directly. Not owned.
    void setTimbreFinder(const TimbreFinder* finder);
    // Main thread: the timbre list's held row starts a preview of `name` (and loads it
    // into slot 8); stopping lets it fade and ends previewing.
    void startTimbrePreview(const std::string& name);
    void stopTimbrePreview();

    // ======================= data, in the engine's order =======================

    // 1. Pending channel pressure, sent once per frame by the app.
    std::atomic<std::uint8_t> pendingChannelPressure{0};
    std::atomic<bool> channelPressurePending{false};
    // 2. Hold (latch), "scl:hold". Written by applyMode.
    std::atomic<bool> hold{false};
    // 3. Event queue (guarded by the event mutex): fixed storage, made with the engine.
    EventRing eventQueue;
    // 4. Inter-app connected.
    std::atomic<bool> interAppConnected{false};
    // 5. Injected MIDI queue (a fixed ring with its own mutex).
    MidiInputQueue injectedMidi;
    // 6. Parameters, owned, in table order; the map looks them up by view name.
    std::array<SmoothedParam, kParams> paramStore;
    // 7. Matrix destination slots 0..15 ("filter-frequency" ... "pitch-x-semitone").
    SmoothedParam* matrixSlots[kMatrixSlots] = {};
    // 8. Per-channel controller smoothers, indexed by MIDI channel - 1; stepped once per block.
    OnePole channelModWheel[kChannels];
    OnePole channelPitchBend[kChannels];
    OnePole channelPressure[kChannels];
    // 9. Per-voice controller values, recomputed every block.
    float voiceModulation[kVoices] = {};  // 0..1
    float voiceBend[kVoices] = {};        // -1..1
    float voicePressure[kVoices] = {};    // 0..1
    // 10. The voices.
    Voice voices[kVoices];
    // What the interface shows of each voice; written at the end of every block.
    VoiceDisplay voiceDisplay[kVoices];

    // ---- 11./12. output effects: delay lines, drive, folder, crusher state
    //      (the effects unit adds its members here) ----
    OutputEffects effects;

    // 13. Envelope settings, written by the envelope widgets.
    struct AtomicEnvelope {
        std::atomic<float> attack{0.1f};
        std::atomic<float> decay{0.1f};
        std::atomic<float> sustain{0.0f};
        std::atomic<float> release{0.1f};
        EnvelopeSettings load() const
        {
            return {attack.load(std::memory_order_relaxed), decay.load(std::memory_order_relaxed),
                    sustain.load(std::memory_order_relaxed), release.load(std::memory_order_relaxed)};
        }
    };
    AtomicEnvelope ampAdsr;  // "amp:adsr"
    AtomicEnvelope filAdsr;  // "fil:adsr"
    AtomicEnvelope envAdsr;  // "env:adsr"
    // 14. Held-note list, most recent first (audio thread only), and the id the mono voice
    // carries while legato notes are held. Fixed capacity: beyond it the oldest entry goes.
    HeldNote heldNotes[kHeldNoteCapacity];
    int heldNoteCount = 0;
    int latestNoteId = 0;
    // 15. Recorded XY path (the pad reads and writes it; presets save it). At most
    // kMaxPathPoints are used. Writers (main thread) go through the operations below, so the
    // audio thread never sees a count that covers an unwritten point.
    static constexpr int kMaxPathPoints = kPathPoints - 1;
    XyPathPoint path[kPathPoints];
    std::atomic<int> pathCount{0};
    int pathPlayPosition = 0;
    // Main thread. Appends a point (the point first, then the count); false when full.
    bool appendPathPoint(float x, float y, float z);
    // Main thread. Removes point `index`, the others keep their order (the count is lowered
    // first, then the rest moves down). Out of range: nothing.
    void removePathPoint(int index);
    // Main thread. No points; point 0 zeroed (an empty path plays point 0 as stored).
    void clearPath();
    // Any thread: the count, always within 0..kMaxPathPoints.
    int pathSize() const;
    // 16. Mode flags.
    std::atomic<bool> scaleLock{false};
    std::atomic<bool> mono{true};
    std::atomic<bool> legato{true};
    std::atomic<int> unisonLanes{1};    // "uni:num": 1, 2 or 4
    std::atomic<bool> resetting{false}; // while set, noteOn ignores notes
    std::atomic<bool> phaseReset{true}; // "scl:reset"
    std::atomic<bool> lfoRestart{true}; // "mlfo:reset"
    std::atomic<int> filterMode{0};     // "fil:hp": 0..2 (others render as 0)
    // 17. Mix table: a rising half cosine, T[i] = 0.5 (1 - cos(pi i / 512)).
    float mixTable[kMixTableSize];
    // 18. Timbre state (names and folders: main thread only).
    std::string timbreNames[kTimbreSlots];
    std::string timbreCategories[kTimbreSlots];
    int timbreLoadStates[kTimbreSlots] = {};  // 0 missing, 1 error, 2 loaded
    std::atomic<bool> previewing{false};
    // The table the voices read (TimbreTableLayout): the process-wide table the timbre
    // loader fills (all zero until a load). Tests may point it elsewhere. Null = silent.
    const std::int16_t* timbreTable = &sharedTimbreTable[0][0][0][0];

    // ---- timbre preview player state (the timbre unit adds its members here) ----
    TimbrePreview timbrePreview;
    std::unique_ptr<TimbreLoader> timbreLoader;  // null until setTimbreFolders
    const TimbreFinder* timbreFinder = nullptr;

    // 19. MIDI settings kept for other units.
    std::atomic<bool> midiSendVel{true};
    std::atomic<bool> midiSendChanPressure{false};
    std::atomic<bool> midiSendPolyPressure{false};
    std::atomic<bool> loadPitchBendFromPreset{false};
    std::atomic<int> bendRangeIndex{0};     // written by the "setup:bend" callback
    std::atomic<float> rpnBendRange{0.0f};  // semitones received by RPN, 0 = none
    RpnRegisters rpn;                       // audio thread only

    // ---- MIDI input state (the MIDI input unit adds its members here) ----
    // "chanIn": 0 = Omni, 1..16, 17 = MPE (kMidiChannelOmni, kMidiChannelMpe).
    std::atomic<int> midiChannelIn{kMidiChannelOmni};
    // The previous note announced by CC 84 for a legato slide; -1 = none. Audio thread only.
    int pendingSlideNote = -1;

    // 21. Accelerometer smoothers (coefficient 0.15 per block); the platform writes targets.
    OnePole accelX, accelY, accelZ;
    std::atomic<float> accelTargetX{0.0f}, accelTargetY{0.0f}, accelTargetZ{0.0f};
    // 22. Named parameters.
    SmoothedParam* filCutoff = nullptr;
    SmoothedParam* filRes = nullptr;
    SmoothedParam* filAmt = nullptr;
    SmoothedParam* filDrive = nullptr;
    SmoothedParam* delTime = nullptr;
    SmoothedParam* delFeed = nullptr;
    SmoothedParam* delMix = nullptr;
    SmoothedParam* ampCrush = nullptr;
    SmoothedParam* ampDrive = nullptr;
    SmoothedParam* ampFeed = nullptr;
    SmoothedParam* uniDetune = nullptr;
    SmoothedParam* mlfoRate = nullptr;
    SmoothedParam* mlfoShape = nullptr;
    SmoothedParam* lfoRate = nullptr;
    SmoothedParam* lfoAmtX = nullptr;
    SmoothedParam* lfoAmtY = nullptr;
    SmoothedParam* pthRate = nullptr;
    SmoothedParam* pthOrg = nullptr;
    SmoothedParam* vcoPitch1 = nullptr;
    SmoothedParam* vcoPitch5 = nullptr;
    SmoothedParam* vcoPitchX = nullptr;
    SmoothedParam* vol = nullptr;
    SmoothedParam* sclGlide = nullptr;

    // ---- modulation state: LFO rates and shapes for the next block, matrix routing
    //      (the modulation unit adds its members here) ----
    float lfoRateHz[kVoices] = {};  // computed at the end of one preamble, used by the next
    float lfoShape[kVoices] = {};
    // Audio thread, inside the lock (SynthModulation.cpp): step 8 (LFO, rows, bend route),
    // the end of step 9 (next block's LFO rates) and step 12 (synced delay time).
    void routeModulation(const bool freshNote[kVoices]);
    void updateLfoRates();
    void applyDelaySync();
    // The tempo the engine works with: the bound "pad:bpm" clamped to 60..240 (120 unbound).
    float tempo() const;

    // Pitch-bend range table by index: Off, 2, 3, 4, 5, 7, 12, 24, 48, 96 semitones.
    static constexpr int kBendRanges = 10;
    static const float kBendRangeTable[kBendRanges];
    // The range the voices multiply "vco:pitchX" by: the RPN range when one was received,
    // else the table entry of the range index.
    float bendRangeSemitones() const;

    // ---- recorders: the phrase recorder (step 18), the four-track (13, 19), the count-in
    //      (20). Main thread, before audio starts; any may be null. ----
    void setRecorders(PhraseRecorder* recorder, FourTrackEngine* fourTrack, CountIn* countIn)
    {
        _phraseRecorder = recorder;
        _fourTrack = fourTrack;
        _countIn = countIn;
    }

    // Test hook: called with true before and false after the per-frame loop of every block,
    // on the audio thread. Null in the application.
    static void (*frameLoopHook)(bool inFrameLoop);

private:
    void renderFrames(float* out, int frames);
    void prepareControllers();
    int findVoiceCarrying(int noteId) const;
    void removeHeldNote(int noteId);
    void pushHeldNote(const HeldNote& note);

    EngineBinding _binding;
    MidiOutSink* _midiOut = nullptr;
    HostClock _hostClock;

    std::map<std::string, SmoothedParam*> _paramMap;
    SmoothedParam* _tickList[kParams] = {};
    int _tickCount = 0;

    // One chunk of the frame loop: the voices' sum, then (after the effects) the output, and
    // the effect parameters' per-frame values while they ramp. Audio thread only.
    static constexpr int kFrameChunk = 256;
    float _chunkLeft[kFrameChunk] = {};
    float _chunkRight[kFrameChunk] = {};
    // The frames after the phrase recorder, and the four-track's frames, interleaved.
    float _stageIn[2 * kFrameChunk] = {};
    float _stageTrack[2 * kFrameChunk] = {};
    static constexpr int kEffectParams = 6;
    float _effectRamp[kEffectParams][kFrameChunk] = {};
    // The ticking parameters' lane values per frame of a chunk (by place in the tick list).
    float _tickValues[kParams][kFrameChunk][SmoothedParam::kLanes];
    // The voices' lane values per frame of a chunk, when one of their parameters ramps
    // (columns: the engine's voices), and rearranged for a run of other voices.
    VoiceControlFrame _frameControls[kFrameChunk];
    VoiceControlFrame _runControls[kFrameChunk];

    // The wheels' smoothers (0.08 per block), following the bound widgets' targets.
    OnePole _modWheel;
    OnePole _pitchWheel;
    // The wheels' jump counts seen by the last block (EngineBinding).
    unsigned _modWheelJumps = 0;
    unsigned _pitchWheelJumps = 0;

    // 20. Mutexes.
    Mutex _eventMutex;  // the injected-MIDI queue carries its own mutex

    // Events posted while the queue was full, oldest first from _overflowHead. Guarded by
    // _postMutex, which only posters take (never the audio thread); the list grows outside the
    // event mutex and is emptied without freeing, so moving it in allocates nothing.
    void moveOverflowLocked();
    Mutex _postMutex;
    std::vector<MidiEvent*> _overflow;
    std::size_t _overflowHead = 0;

    // MIDI input port and the batch read from it (audio thread only).
    MidiInputSource* _midiInput = nullptr;
    static constexpr int kPortBatch = 64;
    MidiMessage _portBatch[kPortBatch];
    int _portBatchCount = 0;
    int _portBatchPosition = 0;
    // Set by releaseAllBeforeNextInput; taken by the audio thread before it applies input.
    std::atomic<bool> _releaseBeforeInput{false};
    void applyReleaseBeforeInput();

    std::uint32_t _noiseSeed = 1;

    PhraseRecorder* _phraseRecorder = nullptr;
    FourTrackEngine* _fourTrack = nullptr;
    // The frames the four-track records in this block (interleaved stereo).
    float _recordBuffer[2 * kMaxBlockFrames] = {};
    int _recordFrames = 0;
    CountIn* _countIn = nullptr;
};

// The app's engine: App::init creates it, it is never destroyed (null before; tests that build
// their own set it).
extern Synth* mainSynth;
