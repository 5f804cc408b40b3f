// SmoothedParam: one continuous engine parameter, keyed by the widget name that sets it.
//
// The widget sets a base target (UI thread, under the engine's event mutex). Per voice there
// is one lane; the audio thread moves each lane toward its target with a linear ramp of NStep
// frames and a one-pole smoother acting on the same value (so a step overshoots slightly
// before settling). The mod matrix adds per-lane offsets once per block. Everything here runs
// under the engine's event mutex; nothing allocates.
#pragma once

#include "dsp/OnePole.h"

class SmoothedParam {
public:
    static constexpr int kLanes = 4;

    // Coefficients use SR as it is now; they are not recomputed when the rate changes.
    SmoothedParam(float minimum = 0.0f, float maximum = 1.0f, bool bipolar = false, bool cubic = false);

    // UI thread, under the event mutex: control value 0..1 (clamped) to the base target.
    void setFromControl(float controlValue);

    // Audio thread: the value voice `lane` reads.
    float laneValue(int lane) const { return _modulated ? _lanes[lane].value : _lanes[0].value; }

    // Audio thread, start of block: aims every lane at the base target over NStep frames and
    // clears the offsets. Returns true when the parameter must be ticked in this block.
    bool beginBlock();

    // Audio thread, matrix step: add to one lane's offset (marks the parameter modulated).
    void addModulation(int lane, float offset)
    {
        _offsets[lane] += offset;
        _modulated = true;
    }

    // Audio thread, after the matrix: turns the offsets into lane targets; a lane whose voice
    // has just started a note (freshNote[lane]) jumps to its target.
    void applyModulation(const bool freshNote[kLanes]);

    // Audio thread, once per frame for parameters in the block's tick list.
    void tick()
    {
        const int lanes = _modulated ? kLanes : 1;
        for (int i = 0; i < lanes; ++i) {
            if (_counters[i]-- > 0)
                _lanes[i].value += _increments[i];
            _lanes[i].step();
        }
    }

    // Audio thread: `frames` frames of several parameters at once (values[k] for params[k]).
    // values[k][f][lane] receives what laneValue(lane) gives before the frame's tick; then
    // the frame's tick. The same as frame by frame, faster: the parameters' smoothing chains
    // run side by side.
    static void tickFrames(SmoothedParam* const* params, float (*const* values)[kLanes], int count, int frames);

    // Sets lane 0 value and target at once, without a ramp (tempo-synced delay time).
    void jumpTo(float value);

    float minimum() const { return _minimum; }
    float maximum() const { return _maximum; }
    bool bipolar() const { return _bipolar; }
    bool cubic() const { return _cubic; }
    bool modulated() const { return _modulated; }
    float normalisedValue() const { return _normalised; }
    float baseTarget() const { return _baseTarget; }
    const OnePole& lane(int i) const { return _lanes[i]; }
    float offset(int i) const { return _offsets[i]; }

private:
    OnePole _lanes[kLanes];
    float _increments[kLanes] = {};
    int _counters[kLanes] = {};
    bool _modulated = false;
    float _minimum;
    float _maximum;
    bool _bipolar;
    bool _cubic;
    float _normalised = 0.0f;  // control value after clamping and the bipolar mapping
    float _baseTarget = 0.0f;  // in the parameter's own range
    float _offsets[kLanes] = {};
};
