// Synth: construction, the block render and the preamble's control-rate work.
#include "dsp/Synth.h"

#include "dsp/CountIn.h"
#include "dsp/DenormalGuard.h"
#include "dsp/EngineRates.h"
#include "dsp/PhraseRecorder.h"
#include "dsp/TimbreTable.h"
#include "util/Clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>

const float Synth::kBendRangeTable[Synth::kBendRanges] = {0.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 12.0f, 24.0f, 48.0f, 96.0f};

void (*Synth::frameLoopHook)(bool) = nullptr;
Synth* mainSynth = nullptr;

namespace {

struct ParamInfo {
    const char* name;
    float minimum;
    float maximum;
    bool bipolar;
    bool cubic;
    int matrixSlot;  // -1 = no matrix destination
};

// The 23 parameters in construction order.
constexpr ParamInfo kParamTable[Synth::kParams] = {
    {"vol", 0.0f, 1.0f, false, true, 14},
    {"lfo:rate", 0.0f, 1.0f, false, true, 4},
    {"lfo:amtx", 0.0f, 1.0f, false, false, 5},
    {"lfo:amty", 0.0f, 1.0f, false, false, 6},
    {"pth:rate", 0.0f, 1.0f, false, true, 7},
    {"pth:org", 0.0f, 1.0f, false, false, 8},
    {"fil:cutoff", 0.0f, 1.0f, false, true, 0},
    {"fil:res", 0.0f, 1.0f, false, true, 1},
    {"fil:amt", 0.0f, 1.0f, true, true, 2},
    {"fil:drive", 0.0f, 8.0f, false, true, 3},
    {"scl:glide", 1.0f, 400.0f, false, true, -1},  // milliseconds
    {"del:time", 0.0f, 1.0f, false, true, -1},     // seconds
    {"del:feed", 0.0f, 1.0f, false, false, -1},
    {"del:mix", 0.0f, 1.0f, false, false, -1},
    {"amp:crush", 0.01f, 1.0f, false, true, -1},
    {"amp:drive", 0.0f, 0.4f, false, false, -1},
    {"amp:feed", 0.0f, 0.15f, false, false, -1},
    {"uni:detune", 0.0f, 1.0f, false, true, 11},
    {"mlfo:rate", 0.0f, 1.0f, false, true, 9},
    {"mlfo:shape", 0.0f, 1.0f, false, false, 10},
    {"vco:pitch1", 0.0f, 0.059462905f, false, false, 12},  // one semitone as a ratio, minus 1
    {"vco:pitch5", 0.0f, 0.29731452f, false, false, 13},   // five times that
    {"vco:pitchX", 0.0f, 1.0f, false, false, 15},
};

const char* const kDefaultTimbres[8] = {"VocoderSwp", "TunedNoise", "SawPhase", "SawVost1",
                                        "FlangeSquare", "PulSync", "SynthBasic", "QuelWavMult3c"};

}  // namespace

Synth::Synth() : _hostClock(&hostNanoseconds)
{
    static_assert(sizeof(sharedTimbreTable) == sizeof(std::int16_t) * TimbreTableLayout::kTotalSize,
                  "the voices read the timbre table with this layout");
    timbreTable = &sharedTimbreTable[0][0][0][0];

    for (int i = 0; i < kMixTableSize; ++i)
        mixTable[i] = 0.5f * (1.0f - std::cos(static_cast<float>(M_PI) * i / kMixTableSize));

    for (int i = 0; i < kParams; ++i) {
        const ParamInfo& info = kParamTable[i];
        paramStore[i] = SmoothedParam(info.minimum, info.maximum, info.bipolar, info.cubic);
        _paramMap.emplace(info.name, &paramStore[i]);
        if (info.matrixSlot >= 0)
            matrixSlots[info.matrixSlot] = &paramStore[i];
    }
    for (int i = 0; i < 8; ++i)
        timbreNames[i] = kDefaultTimbres[i];
    for (int i = 0; i < kVoices; ++i)
        voices[i].assignTrailColour(i);

    filCutoff = param("fil:cutoff");
    filRes = param("fil:res");
    filAmt = param("fil:amt");
    filDrive = param("fil:drive");
    delTime = param("del:time");
    delFeed = param("del:feed");
    delMix = param("del:mix");
    ampCrush = param("amp:crush");
    ampDrive = param("amp:drive");
    ampFeed = param("amp:feed");
    uniDetune = param("uni:detune");
    mlfoRate = param("mlfo:rate");
    mlfoShape = param("mlfo:shape");
    lfoRate = param("lfo:rate");
    lfoAmtX = param("lfo:amtx");
    lfoAmtY = param("lfo:amty");
    pthRate = param("pth:rate");
    pthOrg = param("pth:org");
    vcoPitch1 = param("vco:pitch1");
    vcoPitch5 = param("vco:pitch5");
    vcoPitchX = param("vco:pitchX");
    vol = param("vol");
    sclGlide = param("scl:glide");

    // MIDI controllers move fast (about 0.05 ms), but only once per block.
    const float controllerCoefficient = 1.0f - std::exp(-20000.0f / SR);
    for (int c = 0; c < kChannels; ++c) {
        channelModWheel[c].coefficient = controllerCoefficient;
        channelPitchBend[c].coefficient = controllerCoefficient;
        channelPressure[c].coefficient = controllerCoefficient;
    }
    accelX.coefficient = accelY.coefficient = accelZ.coefficient = 0.15f;
    _modWheel.coefficient = 0.08f;
    _pitchWheel.coefficient = 0.08f;
}

Synth::~Synth()
{
    while (MidiEvent* event = eventQueue.pop())
        delete event;
    for (std::size_t i = _overflowHead; i < _overflow.size(); ++i)
        delete _overflow[i];
}

SmoothedParam* Synth::param(const std::string& viewName) const
{
    const auto it = _paramMap.find(viewName);
    return it == _paramMap.end() ? nullptr : it->second;
}

void Synth::setParamFromControl(const std::string& viewName, float controlValue)
{
    SmoothedParam* p = param(viewName);
    if (!p)
        return;
    _eventMutex.lock();
    p->setFromControl(controlValue);
    _eventMutex.unlock();
}

float Synth::bendRangeSemitones() const
{
    const float rpnRange = rpnBendRange.load(std::memory_order_relaxed);
    if (rpnRange != 0.0f)
        return rpnRange;
    const int index = std::clamp(bendRangeIndex.load(std::memory_order_relaxed), 0, kBendRanges - 1);
    return kBendRangeTable[index];
}

void Synth::render(float* out, int frames)
{
    if (frames <= 0)
        return;
    if (frames > kMaxBlockFrames) {  // never expected from the render entry; kept safe
        render(out, kMaxBlockFrames);
        render(out + 2 * kMaxBlockFrames, frames - kMaxBlockFrames);
        return;
    }

    const DenormalGuard denormals;

    // 1. The tempo view is bound before audio starts (EngineBinding), never looked up here.

    // 2. "dsp:events": MIDI input first (without the lock), then the queued events.
    pollMidiInput();
    processEvents();

    // 3. The event lock is held for the preamble and the frame loop.
    _eventMutex.lock();

    // "dsp:preamble"
    prepareControllers();  // 4. wheels, 5. per-voice controllers, 6. wheel display

    // 7. Parameter reset and this block's tick list.
    _tickCount = 0;
    for (SmoothedParam& p : paramStore) {
        if (p.beginBlock())
            _tickList[_tickCount++] = &p;
    }

    bool fresh[kVoices];
    for (int i = 0; i < kVoices; ++i)
        fresh[i] = voices[i].freshNote;

    if (_binding.matrix) {
        // 8. Modulation LFO, matrix rows and the fixed pitch-bend route.
        routeModulation(fresh);
        accelX.target = accelTargetX.load(std::memory_order_relaxed);
        accelY.target = accelTargetY.load(std::memory_order_relaxed);
        accelZ.target = accelTargetZ.load(std::memory_order_relaxed);
        accelX.step();
        accelY.step();
        accelZ.step();
        for (SmoothedParam& p : paramStore) {
            if (p.modulated())
                p.applyModulation(fresh);
        }

        // 9. Per-voice control smoothers and modulation envelopes.
        for (Voice& v : voices)
            v.stepBlockControls();
        updateLfoRates();
    }

    // 10. Unison factors, glide and envelope coefficients.
    VoiceBlockSettings settings;
    settings.unisonLanes = unisonLanes.load(std::memory_order_relaxed);
    settings.glideMs = sclGlide->laneValue(0);
    settings.filterMode = filterMode.load(std::memory_order_relaxed);
    settings.amp = ampAdsr.load();
    settings.filter = filAdsr.load();
    settings.mod = envAdsr.load();
    settings.timbreTable = timbreTable;
    for (int i = 0; i < kVoices; ++i) {
        settings.unisonDetune = uniDetune->laneValue(i);
        voices[i].prepareBlock(settings);
    }

    // 11. The XY pad moves the voices' read positions and clears the fresh-note flags; with
    // no pad the engine clears them itself, so the LFO is not held at its start.
    if (_binding.pad) {
        _binding.pad->updateModulation();
    } else {
        for (Voice& v : voices)
            v.freshNote = false;
    }

    // 12. Tempo-synced delay time.
    applyDelaySync();
    // 13. "dsp:sampler": the four-track's gains.
    if (_fourTrack)
        _fourTrack->updateTrackGains();
    // 14. "dsp:voices": the clip recorder's block buffer starts empty.
    _recordFrames = 0;

    if (frameLoopHook)
        frameLoopHook(true);
    effects.beginBlock(SR);
    renderFrames(out, frames);
    effects.endBlock();  // a non-finite frame zeroes the delay lines and effect state
    if (frameLoopHook)
        frameLoopHook(false);

    // 21. The frames recorded in this block go to the clip recorder.
    if (_fourTrack && _recordFrames > 0)
        _fourTrack->recordBlock(_recordBuffer, _recordFrames);
    publishVoiceDisplay();
    _eventMutex.unlock();
}

void Synth::publishVoiceDisplay()
{
    constexpr auto relaxed = std::memory_order_relaxed;
    for (int i = 0; i < kVoices; ++i) {
        const Voice& v = voices[i];
        VoiceDisplay& d = voiceDisplay[i];
        d.note.store(v.note, relaxed);
        d.gate.store(v.amp.gate, relaxed);
        d.level.store(v.amp.level, relaxed);
        d.red.store(v.trailRed, relaxed);
        d.green.store(v.trailGreen, relaxed);
        d.blue.store(v.trailBlue, relaxed);
        d.stylus.store(v.stylus, relaxed);
        d.touch.store(v.touch.value, relaxed);
        d.pressure.store(v.pressure.value, relaxed);
    }
}

void Synth::prepareControllers()
{
    // 4. Wheels: each steps its smoother once per block.
    float mod = 0.0f;
    float pitch = 0.0f;
    // A wheel whose touch began since the last block starts from its target (no glide).
    auto follow = [](OnePole& wheel, const std::atomic<float>* target, const std::atomic<unsigned>* jumps,
                     unsigned& seen) {
        const unsigned count = jumps ? jumps->load(std::memory_order_acquire) : seen;
        wheel.target = target->load(std::memory_order_relaxed);
        if (count != seen) {
            seen = count;
            wheel.value = wheel.target;
        }
    };
    if (_binding.modWheel) {
        follow(_modWheel, _binding.modWheel, _binding.modWheelJumps, _modWheelJumps);
        _modWheel.step();
        mod = _modWheel.value;
    }
    if (_binding.pitchWheel) {
        follow(_pitchWheel, _binding.pitchWheel, _binding.pitchWheelJumps, _pitchWheelJumps);
        const float p = _pitchWheel.value;  // the value before the step
        _pitchWheel.step();
        pitch = p < 0.0f ? -p * p : p * p;  // a squared curve keeps the centre fine
    }

    // 5. Per-channel smoothers, then each voice's modulation, bend and pressure.
    for (int c = 0; c < kChannels; ++c) {
        channelModWheel[c].step();
        channelPitchBend[c].step();
        channelPressure[c].step();
    }
    float largestMod = mod;
    float largestBend = pitch;
    float mostNegativeBend = 0.0f;
    for (int i = 0; i < kVoices; ++i) {
        const Voice& v = voices[i];
        float m = mod;
        float b = pitch;
        float pr = voicePressure[i];
        if (v.channel >= 1 && v.channel <= kChannels) {
            m += channelModWheel[v.channel - 1].value;
            b += channelPitchBend[v.channel - 1].value;
            pr = channelPressure[v.channel - 1].value;
        }
        voiceModulation[i] = std::clamp(m, 0.0f, 1.0f);
        voiceBend[i] = std::clamp(b, -1.0f, 1.0f);
        voicePressure[i] = std::clamp(pr, 0.0f, 1.0f);
        if (v.amp.gate) {
            largestMod = std::max(largestMod, voiceModulation[i]);
            largestBend = std::max(largestBend, voiceBend[i]);
            mostNegativeBend = std::min(mostNegativeBend, voiceBend[i]);
        }
    }

    // 6. The wheels show what the voices receive.
    if (_binding.ui) {
        const float shownBend =
            (mostNegativeBend != 0.0f && -mostNegativeBend > largestBend) ? mostNegativeBend : largestBend;
        _binding.ui->showWheelValues(largestMod, shownBend);
    }
}

void Synth::renderFrames(float* out, int frames)
{
    // The effect parameters, read as lane 0. Those outside this block's tick list stand
    // still for the whole block, and the effects then take one value for all frames.
    SmoothedParam* const effectParams[kEffectParams] = {ampDrive, ampFeed, ampCrush, delTime, delFeed, delMix};
    bool effectsRamp = false;
    for (int t = 0; t < _tickCount; ++t)
        for (const SmoothedParam* p : effectParams)
            effectsRamp = effectsRamp || _tickList[t] == p;
    float steady[kEffectParams];
    for (int e = 0; e < kEffectParams; ++e)
        steady[e] = effectParams[e]->laneValue(0);
    EffectBlockParams fx;
    const float* const values[kEffectParams] = {effectsRamp ? _effectRamp[0] : &steady[0],
                                                effectsRamp ? _effectRamp[1] : &steady[1],
                                                effectsRamp ? _effectRamp[2] : &steady[2],
                                                effectsRamp ? _effectRamp[3] : &steady[3],
                                                effectsRamp ? _effectRamp[4] : &steady[4],
                                                effectsRamp ? _effectRamp[5] : &steady[5]};
    fx.drive = values[0];
    fx.driveFeed = values[1];
    fx.crush = values[2];
    fx.delaySeconds = values[3];
    fx.delayFeedback = values[4];
    fx.delayMix = values[5];
    fx.stride = effectsRamp ? 1 : 0;

    // The voices' controls: when none of their parameters ramps in this block, each voice's
    // values are read once here and only the pitch noise changes per frame.
    SmoothedParam* const voiceParams[] = {filCutoff, filRes, filAmt, filDrive, vcoPitch1, vcoPitch5, vcoPitchX, vol};
    bool voicesRamp = false;
    for (int t = 0; t < _tickCount; ++t)
        for (const SmoothedParam* p : voiceParams)
            voicesRamp = voicesRamp || _tickList[t] == p;
    const float bendRange = bendRangeSemitones();
    // Lane values of voice i; pitchRatio without the noise ((1 + pitch1) + pitch5, the same
    // sum as with it, the noise added last).
    auto readControls = [&](int i, VoiceControls& c) {
        c.cutoff = filCutoff->laneValue(i);
        c.resonance = filRes->laneValue(i);
        c.filterAmount = filAmt->laneValue(i);
        c.drive = filDrive->laneValue(i);
        c.pitchRatio = 1.0f + vcoPitch1->laneValue(i) + vcoPitch5->laneValue(i);
        c.bendSemitones = vcoPitchX->laneValue(i) * bendRange;
        c.volume = vol->laneValue(i);
    };
    // Columns: the engine's voices.
    VoiceControlFrame blockControls;
    if (!voicesRamp) {
        for (int i = 0; i < kVoices; ++i) {
            VoiceControls c;
            readControls(i, c);
            blockControls.set(i, c);
        }
    }

    // Only voices that render at the start of the block can render in it: notes start before
    // the frame loop, and within it a voice can only fall silent.
    int candidates[kVoices];
    int candidateCount = 0;
    for (int i = 0; i < kVoices; ++i) {
        if (voices[i].isRendering())
            candidates[candidateCount++] = i;
    }

    for (int start = 0; start < frames; start += kFrameChunk) {
        const int n = std::min(frames - start, kFrameChunk);

        // The chunk's parameter values, parameter by parameter (nothing the voices do moves
        // them): each ticking one's lane values frame by frame, then the voices' controls and
        // the effects' values from those or from the steady ones.
        if (_tickCount > 0) {
            float (*tickValues[kParams])[SmoothedParam::kLanes];
            for (int t = 0; t < _tickCount; ++t)
                tickValues[t] = _tickValues[t];
            SmoothedParam::tickFrames(_tickList, tickValues, _tickCount, n);
            auto tickSlot = [&](const SmoothedParam* p) {
                for (int t = 0; t < _tickCount; ++t)
                    if (_tickList[t] == p)
                        return t;
                return -1;
            };
            if (voicesRamp) {
                // Per control: its four lanes (the engine's voices) of frame f at at + f x stride.
                constexpr int kControls = sizeof voiceParams / sizeof voiceParams[0];
                typedef float F4 __attribute__((vector_size(16)));
                const float* at[kControls];
                int stride[kControls];
                alignas(16) float steadyLanes[kControls][kVoices];
                for (int q = 0; q < kControls; ++q) {
                    const int t = tickSlot(voiceParams[q]);
                    stride[q] = t >= 0 ? SmoothedParam::kLanes : 0;
                    for (int i = 0; i < kVoices; ++i)
                        steadyLanes[q][i] = voiceParams[q]->laneValue(i);
                    at[q] = t >= 0 ? &_tickValues[t][0][0] : steadyLanes[q];
                }
                auto lanes = [&](int q, int f) {
                    F4 x;
                    __builtin_memcpy(&x, at[q] + f * stride[q], sizeof x);
                    return x;
                };
                auto put = [](float* column, F4 x) { __builtin_memcpy(column, &x, sizeof x); };
                for (int f = 0; f < n; ++f) {
                    // As readControls, in the order of voiceParams.
                    VoiceControlFrame& c = _frameControls[f];
                    put(c.cutoff, lanes(0, f));
                    put(c.resonance, lanes(1, f));
                    put(c.filterAmount, lanes(2, f));
                    put(c.drive, lanes(3, f));
                    put(c.pitchRatio, (1.0f + lanes(4, f)) + lanes(5, f));
                    put(c.bendSemitones, lanes(6, f) * bendRange);
                    put(c.volume, lanes(7, f));
                }
            }
            if (effectsRamp) {
                for (int e = 0; e < kEffectParams; ++e) {
                    const int t = tickSlot(effectParams[e]);
                    for (int f = 0; f < n; ++f)
                        _effectRamp[e][f] = t >= 0 ? _tickValues[t][f][0] : steady[e];  // the frame's, before its tick
                }
            }
        }

        // 15. Voices: each one that sounds or still releases renders with its lane values and
        // a fresh pitch-noise value per frame, in voice order; they render side by side in
        // runs that last until one falls silent.
        for (int f = 0; f < n;) {
            Voice* rendering[kVoices];
            int column[kVoices];  // the engine's voice number of each rendering voice
            int count = 0;
            bool fading = false;
            bool inOrder = true;
            for (int candidate = 0; candidate < candidateCount; ++candidate) {
                const int i = candidates[candidate];
                Voice& v = voices[i];
                if (!v.isRendering())
                    continue;
                fading = fading || v.fadePosition < v.fadeLength;
                inOrder = inOrder && i == count;
                column[count] = i;
                rendering[count++] = &v;
            }
            if (count == 0) {
                std::fill(_chunkLeft + f, _chunkLeft + n, 0.0f);
                std::fill(_chunkRight + f, _chunkRight + n, 0.0f);
                break;
            }
            // The controls with a column per rendering voice: the engine's own when the
            // rendering voices are its first ones, else rearranged.
            const VoiceControlFrame* source = voicesRamp ? &_frameControls[f] : &blockControls;
            const int frameCount = voicesRamp ? n - f : 1;
            const VoiceControlFrame* controls = source;
            if (!inOrder) {
                for (int j = 0; j < frameCount; ++j)
                    for (int k = 0; k < count; ++k)
                        _runControls[j].set(k, source[j].column(column[k]));
                controls = _runControls;
            }
            const int stride = voicesRamp ? 1 : 0;
            const int done = fading ? 0
                                    : Voice::renderRun(rendering, count, controls, stride, &_noiseSeed, _chunkLeft + f,
                                                       _chunkRight + f, n - f);
            if (done > 0) {
                f += done;
                continue;
            }
            // A restart fade (or voices on different tables): one frame at a time.
            VoiceControls frameControls[kVoices];
            for (int k = 0; k < count; ++k) {
                frameControls[k] = controls[0].column(k);
                frameControls[k].pitchRatio += nextPitchNoise(_noiseSeed);
            }
            Voice::renderFrame(rendering, frameControls, count);
            double left = 0.0;
            double right = 0.0;
            for (int k = 0; k < count; ++k) {
                left += rendering[k]->lastLeft;
                right += rendering[k]->lastRight;
            }
            _chunkLeft[f] = static_cast<float>(left);  // the effects apply the level of 0.3 first
            _chunkRight[f] = static_cast<float>(right);
            ++f;
        }

        // 16. Output effects: level, then drive and folder, crusher, delay and mix. They depend
        // on nothing the voices or the ticks change, so they run over the chunk at once.
        effects.processBlock(_chunkLeft, _chunkRight, n, fx);

        float* const chunkOut = out + 2 * start;
        // 17., 18. The timbre preview, then the phrase recorder turns each frame into its
        // output frame. Neither depends on the four-track or the count-in.
        for (int f = 0; f < n; ++f) {
            float frame[2] = {_chunkLeft[f], _chunkRight[f]};
            renderTimbrePreview(frame[0], frame[1]);
            if (_phraseRecorder)
                _phraseRecorder->process(frame);
            _stageIn[2 * f] = frame[0];
            _stageIn[2 * f + 1] = frame[1];
        }
        for (int f = 0; f < n;) {
            // 19. The four-track's playback, at its level, over a run of frames. A run ends
            //     where the count-in starts a take, and the four-track itself ends it where its
            //     frames change the transport (one frame at a time during a mix-down), so the
            //     frames after see the new state. While it records, the recorder frame
            //     (Record Synth) or the mix (Record All) joins the record buffer, from the
            //     frame after the count-in started the take.
            int run = n - f;
            bool recording = false, all = false;
            if (_fourTrack) {
                const int toTake = _countIn ? _countIn->framesToListener() : 0;
                if (toTake > 0)
                    run = std::min(run, toTake);
                run = _fourTrack->processBlock(_stageTrack + 2 * f, _stageIn + 2 * f, run);
                recording = _fourTrack->recordingTransport();
                all = _fourTrack->recordsAll();
            }
            for (int k = f; k < f + run; ++k) {
                float frame[2] = {_stageIn[2 * k], _stageIn[2 * k + 1]};
                if (_fourTrack) {
                    const float* track = _stageTrack + 2 * k;
                    if (recording) {
                        float* rec = _recordBuffer + 2 * _recordFrames++;
                        rec[0] = all ? frame[0] + track[0] : frame[0];
                        rec[1] = all ? frame[1] + track[1] : frame[1];
                    }
                    frame[0] += track[0];
                    frame[1] += track[1];
                }
                // 20. The count-in's click.
                if (_countIn)
                    _countIn->process(frame);
                chunkOut[2 * k] = outputStage(frame[0]);
                chunkOut[2 * k + 1] = outputStage(frame[1]);
            }
            f += run;
        }
    }
}
