// SmoothedParam: ramp plus one-pole smoothing per voice lane.
#include "dsp/SmoothedParam.h"

#include "dsp/EngineRates.h"

#include <algorithm>
#include <cmath>

namespace {
float curve(float n, bool cubic) { return cubic ? n * n * n : n; }
}  // namespace

// The coefficient is 1 - exp(-1000/SR), so each tick moves about 1/(SR/1000) of the remaining
// distance; at 48000 Hz that is about 0.0206. Every lane gets the same coefficient.
SmoothedParam::SmoothedParam(float minimum, float maximum, bool bipolar, bool cubic)
    : _minimum(minimum), _maximum(maximum), _bipolar(bipolar), _cubic(cubic)
{
    // About a 1 ms time constant at the rate of construction.
    const float coefficient = 1.0f - std::exp(-1000.0f / SR);
    for (auto& lane : _lanes)
        lane.coefficient = coefficient;
}

void SmoothedParam::setFromControl(float controlValue)
{
    // Clearing the flag makes laneValue read lane 0 until the matrix marks the parameter modulated
    // again. Only lane 0 is aimed here; beginBlock re-aims the other lanes.
    _modulated = false;
    const float v = std::clamp(controlValue, 0.0f, 1.0f);
    // Example: bipolar and cubic with range 0..1, control 0.75 gives n = 0.5, curve 0.125 and a
    // base target of 0.125.
    const float n = _bipolar ? 2.0f * v - 1.0f : v;
    _normalised = n;
    _baseTarget = _minimum + (_maximum - _minimum) * curve(n, _cubic);
    _lanes[0].target = _baseTarget;
    _increments[0] = (_baseTarget - _lanes[0].value) / NStep;
    _counters[0] = NStep;
}

// Every block restarts from the base target, so offsets from the previous block last only if the
// matrix adds them again.
bool SmoothedParam::beginBlock()
{
    for (int i = 0; i < kLanes; ++i) {
        _lanes[i].target = _baseTarget;
        _increments[i] = (_baseTarget - _lanes[i].value) / NStep;
        _counters[i] = NStep;
        _offsets[i] = 0.0f;
    }
    if (_modulated) {
        _modulated = false;
        return true;
    }
    // Unmodulated, only lane 0 is ever read, so only its distance from the base target decides
    // whether ticking is needed.
    return std::fabs(_lanes[0].value - _baseTarget) > 0.0001f;
}

void SmoothedParam::applyModulation(const bool freshNote[kLanes])
{
    for (int i = 0; i < kLanes; ++i) {
        if (_offsets[i] != 0.0f) {
            // The offset is added to the normalised value before the curve, so modulation follows
            // the same response as the control.
            const float m = std::clamp(_offsets[i], -1.0f, 1.0f);
            const float n = std::clamp(_normalised + m, -1.0f, 1.0f);
            _lanes[i].target = _minimum + (_maximum - _minimum) * curve(n, _cubic);
            _increments[i] = (_lanes[i].target - _lanes[i].value) / NStep;
            _counters[i] = NStep;
            _offsets[i] = 0.0f;
        }
        // This runs after the offset step, so a fresh note's lane lands on its modulated target. A
        // counter of -1 stops any ramp.
        if (freshNote[i]) {
            _lanes[i].value = _lanes[i].target;
            _increments[i] = 0.0f;
            _counters[i] = -1;
            _offsets[i] = 0.0f;
        }
    }
}

void SmoothedParam::tickFrames(SmoothedParam* const* params, float (*const* values)[kLanes], int count, int frames)
{
    typedef float F4 __attribute__((vector_size(16)));
    typedef int I4 __attribute__((vector_size(16)));
    static_assert(kLanes == 4);
    // Four parameters at a time: each one's value moves through a chain of dependent steps
    // from frame to frame, and four such chains keep the processor busy. A group short of
    // four is made up with the group's first parameter standing still, its values written to
    // a scratch row and its state left alone.
    constexpr int kGroup = 4;
    float scratch[1][kLanes];
    for (int first = 0; first < count; first += kGroup) {
        SmoothedParam* p[kGroup];
        float (*out[kGroup])[kLanes];
        int outStride[kGroup];
        F4 value[kGroup], target[kGroup], coefficient[kGroup], increment[kGroup];
        I4 counter[kGroup], moves[kGroup];
        bool all[kGroup];
        for (int j = 0; j < kGroup; ++j) {
            const bool real = first + j < count;
            p[j] = real ? params[first + j] : params[first];
            out[j] = real ? values[first + j] : scratch;
            outStride[j] = real ? 1 : 0;
            const SmoothedParam& x = *p[j];
            const OnePole* l = x._lanes;
            value[j] = F4{l[0].value, l[1].value, l[2].value, l[3].value};
            target[j] = F4{l[0].target, l[1].target, l[2].target, l[3].target};
            coefficient[j] = F4{l[0].coefficient, l[1].coefficient, l[2].coefficient, l[3].coefficient};
            increment[j] = F4{x._increments[0], x._increments[1], x._increments[2], x._increments[3]};
            counter[j] = I4{x._counters[0], x._counters[1], x._counters[2], x._counters[3]};
            // Unmodulated, every lane reads lane 0 and only lane 0 moves.
            all[j] = x._modulated;
            // A padding slot gets an all-zero mask, so its values and counters never change.
            moves[j] = !real ? I4{} : (x._modulated ? I4{-1, -1, -1, -1} : I4{-1, 0, 0, 0});
        }
        for (int f = 0; f < frames; ++f) {
            for (int j = 0; j < kGroup; ++j) {
                // Unmodulated parameters broadcast lane 0, which matches what laneValue returns.
                const F4 shown = all[j] ? value[j] : F4{value[j][0], value[j][0], value[j][0], value[j][0]};
                __builtin_memcpy(out[j][f * outStride[j]], &shown, sizeof shown);
                // The vector comparison selects per lane, so each lane ramps only while its own
                // counter is positive.
                const F4 ramped = counter[j] > 0 ? value[j] + increment[j] : value[j];
                const F4 stepped = ramped + (target[j] - ramped) * coefficient[j];
                value[j] = moves[j] ? stepped : value[j];
                // A moving lane's mask is -1, so masking with 1 decrements its counter by one, the
                // same as tick's post-decrement.
                counter[j] -= moves[j] & 1;
            }
        }
        // Targets and increments are not written back because the loop does not change them.
        // Padding slots are skipped.
        for (int j = 0; j < kGroup && first + j < count; ++j) {
            for (int i = 0; i < kLanes; ++i) {
                p[j]->_lanes[i].value = value[j][i];
                p[j]->_counters[i] = counter[j][i];
            }
        }
    }
}

// The other lanes keep their state; they matter only once the parameter is modulated.
void SmoothedParam::jumpTo(float value)
{
    _lanes[0].value = value;
    _lanes[0].target = value;
    _increments[0] = 0.0f;
    _counters[0] = -1;
}
