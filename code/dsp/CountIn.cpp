// Count-in: the metronome click of the looper and the four-track recorder.
#include "dsp/CountIn.h"

#include "dsp/EngineRates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

CountIn* mainCountIn = nullptr;

CountIn::CountIn() : gainCoeff(1.0f - std::exp(-100.0f / SR)) { updateBeatLength(); }

void CountIn::start(int newOwner)
{
    owner = newOwner;
    _active.store(1, std::memory_order_relaxed);
    beat = 0;
    sampleCounter.store(0, std::memory_order_relaxed);
    if (beatsBeforeStart == 0 && owner == kFourTrack && _listener)
        _listener->startRecording();
    updateBeatLength();
}

void CountIn::applyTempo(float bpm)
{
    if (bpm > 0.0f && std::isfinite(bpm))
        _tempo = bpm;
    updateBeatLength();
}

void CountIn::updateBeatLength() { halfBeat = int(30.0f / _tempo * SR); }

void CountIn::process(float frame[2])
{
    if (_active.load(std::memory_order_relaxed) != 1)
        return;
    const int n = sampleCounter.load(std::memory_order_relaxed);
    const int h = halfBeat;
    if (n < 1024 && n < h) {
        // A sawtooth from -L to L: a short period on the off beats, the shortest on the beat
        // recording starts on, a middle one on the first beat of each bar.
        int mask;
        if (beat % 4 != 0)
            mask = 63;
        else if (beat == beatsBeforeStart)
            mask = 15;
        else
            mask = 31;
        const float step = 1.0f / float(mask);
        const float level = _beepEnabled.load(std::memory_order_relaxed) ? 0.1f : 0.0f;
        const float click = gain * (2.0f * level * step * float(n & mask) - level);
        frame[0] += click;
        frame[1] += click;
    }
    if (n >= 2 * h) {
        ++beat;
        sampleCounter.store(0, std::memory_order_relaxed);
        if (beat == beatsBeforeStart)
            finish();
    } else {
        sampleCounter.store(n + 1, std::memory_order_relaxed);
    }
    gain += (gainTarget.load(std::memory_order_relaxed) - gain) * gainCoeff;
}

int CountIn::framesToListener() const
{
    if (!active() || owner != kFourTrack || !_listener)
        return 0;
    const int beatsLeft = beatsBeforeStart - beat;
    if (beatsLeft <= 0)
        return 0;
    // The current beat ends at the call that finds the counter at 2h; each later beat lasts
    // 2h + 1 calls.
    const int64_t period = 2 * int64_t(halfBeat) + 1;
    const int64_t first = std::max<int64_t>(0, 2 * int64_t(halfBeat) - sampleCounter.load(std::memory_order_relaxed)) + 1;
    const int64_t frames = first + int64_t(beatsLeft - 1) * period;
    return int(std::min<int64_t>(frames, std::numeric_limits<int>::max()));
}

void CountIn::finish()
{
    if (owner == kFourTrack && _listener)
        _listener->startRecording();
}
