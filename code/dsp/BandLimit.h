// Octave band-limiting of one single-cycle frame by FFT, for the wavetable levels.
#pragma once

class RealFft;

// Band-limits `count` floats in place for band level `level` (1..7 in use):
// removes DC and Nyquist, keeps bins below last - 8 (last = (count / 2) >> level),
// rolls the eight bins below last off with a half cosine (1, 0.962, 0.854, 0.691, 0.5,
// 0.309, 0.146, 0.038) and removes every bin from last up. Gain 1 at the bins kept.
// count must equal fft.size(). Allocates nothing.
void bandLimitOctave(const RealFft& fft, float* data, int count, int level);

// The same with the process-wide 1024-point transform; count must be 1024.
void bandLimitOctave(float* data, int count, int level);

// The gain the roll-off gives bin k (0 < k < count / 2) at `level`.
float bandLimitGain(int count, int level, int bin);
