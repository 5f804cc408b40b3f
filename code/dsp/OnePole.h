// OnePole: the engine's one-pole smoother (value, target, coefficient).
#pragma once

struct OnePole {
    float value = 0.0f;
    float target = 0.0f;
    float coefficient = 0.0f;

    // One step: value moves `coefficient` of the way to the target.
    void step() { value += (target - value) * coefficient; }
};
