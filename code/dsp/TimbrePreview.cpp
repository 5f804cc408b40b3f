// The timbre preview player: a frame sweep through slot 8 at level 0 with its own envelope.
#include "dsp/TimbrePreview.h"

#include "dsp/TimbreTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSweepStep = 0.0001f;      // frames per output frame: 0 -> 15 in 150000
constexpr float kSampleScale = 4.5777765e-06f; // 0.15 / 32767, for a sum of two samples

} // namespace

void TimbrePreview::start(float sampleRate)
{
    _attackRequest.store(float(1.0 - std::exp(-500.0 / sampleRate)), std::memory_order_relaxed);
    _releaseRequest.store(float(1.0 - std::exp(-3000.0 / sampleRate)), std::memory_order_relaxed);
    _gateRequest.store(true, std::memory_order_relaxed);
    // Stored last and with release, after the rates and the gate, so that the audio thread's
    // acquire load of the restart also sees the new rates.
    _restartRequest.store(true, std::memory_order_release);
}

void TimbrePreview::stop()
{
    _gateRequest.store(false, std::memory_order_relaxed);
}

void TimbrePreview::render(float& left, float& right, const float* mixTable)
{
    // The plain load keeps a frame with nothing posted free of a read-modify-write; the exchange
    // then takes each posted restart exactly once.
    if (_restartRequest.load(std::memory_order_acquire) &&
        _restartRequest.exchange(false, std::memory_order_acquire)) {
        _attack = true;
        _level = 0.0f;
        _attackRate = _attackRequest.load(std::memory_order_relaxed);
        _decay = 1.0f;
        _sustain = 1.0f;
        _release = _releaseRequest.load(std::memory_order_relaxed);
        _readIndex = 0;
        _framePosition = 0.0f;
        _direction = 1.0f;
    }
    _gate = _gateRequest.load(std::memory_order_relaxed);
    // Released and faded to zero: nothing is added, and the sweep position and read index stand
    // still until the next restart.
    if (!_gate && _level <= 0.0f)
        return;

    // f stays 0..15, so f + 1 reaches at most frame 16, the repeat of 15; e.g. a position of 3.25
    // gives f = 3, x = 127.75 and i = 127.
    const int f = std::clamp(int(_framePosition), 0, kTimbreSourceFrames - 1);
    const float x = std::clamp(_framePosition - float(f), 0.0f, 1.0f) * 511.0f;
    // Capped at 510 so that i + 1 stays inside the 512 entries when x is exactly 511.
    const int i = std::min(int(x), 510);
    const float w = mixTable[i] + (mixTable[i + 1] - mixTable[i]) * (x - float(i));

    const int16_t* frameA = sharedTimbreTable[0][kTimbrePreviewSlot][f];
    const int16_t* frameB = sharedTimbreTable[0][kTimbrePreviewSlot][f + 1];
    const float a = float(frameA[_readIndex]) + float(frameA[_readIndex + 1]);
    const float b = float(frameB[_readIndex]) + float(frameB[_readIndex + 1]);
    const float value = (a + (b - a) * w) * kSampleScale * _level;

    _framePosition += _direction * kSweepStep;
    if (_framePosition > 15.0f) {
        _framePosition = 15.0f;
        _direction = -1.0f;
    } else if (_framePosition < 0.0f) {
        _framePosition = 0.0f;
        _direction = 1.0f;
    }
    // Two samples per frame, so one 1024-sample cycle takes 512 frames; the mask wraps 1022 + 2 to
    // 0.
    _readIndex = (_readIndex + 2) & (kTimbreCycle - 1);

    if (!_gate) {
        _level -= _level * _release;
    } else if (_attack) {
        // The attack is linear: at 48000 Hz the rate is about 0.0104, so the level reaches 1 after
        // about 97 frames.
        _level += _attackRate;
        if (_level > 1.0f) {
            _level = 1.0f;
            _attack = false;
        }
    } else {
        _level += (_sustain - _level) * _decay;
    }
    _level = std::clamp(_level, 0.0f, 1.0f);

    left += value;
    right += value;
}
