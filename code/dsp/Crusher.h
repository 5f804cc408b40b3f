// Sample-rate crusher, one channel: holds each taken sample for about 1/c frames.
//
// Audio thread, per frame. c = "amp:crush" (0.01..1); above 0.95 the crusher is bypassed and
// its state stands still.
#pragma once

class Crusher {
public:
    static constexpr float kBypassAbove = 0.95f;

    float process(float input, float c)
    {
        if (c > kBypassAbove)
            return input;
        if (_phase > 1.0f) {
            _phase -= 1.0f;
            _held = input;
        }
        _phase += c;
        return _held;
    }
    void reset() { _phase = 0.0f; _held = 0.0f; }

private:
    float _phase = 0.0f;
    float _held = 0.0f;
};
