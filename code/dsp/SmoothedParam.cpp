// SmoothedParam: ramp plus one-pole smoothing per voice lane.
#include "dsp/SmoothedParam.h"

#include "dsp/EngineRates.h"

#include <algorithm>
#include <cmath>

namespace {
float curve(float n, bool cubic) { return cubic ? n * n * n : n; }
}  // namespace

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
    _modulated = false;
    const float v = std::clamp(controlValue, 0.0f, 1.0f);
    const float n = _bipolar ? 2.0f * v - 1.0f : v;
    _normalised = n;
    _baseTarget = _minimum + (_maximum - _minimum) * curve(n, _cubic);
    _lanes[0].target = _baseTarget;
    _increments[0] = (_baseTarget - _lanes[0].value) / NStep;
    _counters[0] = NStep;
}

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
    return std::fabs(_lanes[0].value - _baseTarget) > 0.0001f;
}

void SmoothedParam::applyModulation(const bool freshNote[kLanes])
{
    for (int i = 0; i < kLanes; ++i) {
        if (_offsets[i] != 0.0f) {
            const float m = std::clamp(_offsets[i], -1.0f, 1.0f);
            const float n = std::clamp(_normalised + m, -1.0f, 1.0f);
            _lanes[i].target = _minimum + (_maximum - _minimum) * curve(n, _cubic);
            _increments[i] = (_lanes[i].target - _lanes[i].value) / NStep;
            _counters[i] = NStep;
            _offsets[i] = 0.0f;
        }
        if (freshNote[i]) {
            _lanes[i].value = _lanes[i].target;
            _increments[i] = 0.0f;
            _counters[i] = -1;
            _offsets[i] = 0.0f;
        }
    }
}

void SmoothedParam::jumpTo(float value)
{
    _lanes[0].value = value;
    _lanes[0].target = value;
    _increments[0] = 0.0f;
    _counters[0] = -1;
}
