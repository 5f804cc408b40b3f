// Drive stage with a sine wave folder and output feedback, one channel.
//
// Audio thread, per frame. d = "amp:drive" (0..0.4) blends the folded signal in; f = "amp:feed"
// (0..0.15) feeds the previous output back. A one-pole high-pass at 520 Hz removes DC before folding.
#pragma once

// sin(pi y) approximated by a parabola pair with a cubic correction. Integer part and parity are
// taken in floating point, so a huge y cannot overflow an int (it folds to 0 instead).
float foldSine(float y);

class DriveFolder {
public:
    float process(float input, float drive, float feedback, float invSampleRate);
    void reset() { _lowPass = 0.0f; _previous = 0.0f; }
    float lowPassState() const { return _lowPass; }

private:
    float _lowPass = 0.0f;
    float _previous = 0.0f;
};
