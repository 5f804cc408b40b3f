// The factory timbre recipes. Every recipe is deterministic: fixed seeds, no clocks.
#include "FactoryTimbres.h"

#include <algorithm>
#include <cmath>

namespace timbregen {

namespace {

// --- shared spectra ------------------------------------------------------------------

Spectrum sawSpectrum(double tilt = 1.0)
{
    // Amplitude 1/k^tilt for every harmonic up to kMaxHarmonic; phases are left as the Spectrum
    // holds them. With tilt 1, harmonic 4 gets 0.25, and with the buzz tilt of 1.2 it gets about
    // 0.19.
    Spectrum s;
    for (int k = 1; k <= kMaxHarmonic; ++k)
        s.amp[k] = 1.0 / std::pow(k, tilt);
    return s;
}

// Only the odd harmonics are set, each to 1/k; the even ones keep whatever a fresh Spectrum holds.
Spectrum squareSpectrum()
{
    Spectrum s;
    for (int k = 1; k <= kMaxHarmonic; k += 2)
        s.amp[k] = 1.0 / k;
    return s;
}

// A glottal-like buzz: slightly steeper than a saw, all harmonics.
Spectrum buzzSpectrum() { return sawSpectrum(1.2); }

// Vowel formants for a source pitched near 110 Hz: centre harmonic = formant Hz / 110.
struct Vowel {
    // Formant frequencies in Hz; vowelFormants divides them by 110 to get a centre in harmonics,
    // so the 800 Hz first formant of kVowelA centres near harmonic 7.3.
    double f1, f2, f3;
    // Gains of the second and third formants relative to the first, which vowelFormants always
    // sets to 1.0.
    double g2, g3;
};
// Each initializer is f1, f2, f3 in Hz, then g2 and g3.
const Vowel kVowelA{800, 1150, 2900, 0.6, 0.25};
const Vowel kVowelE{450, 1900, 2600, 0.5, 0.3};
const Vowel kVowelI{290, 2300, 3000, 0.35, 0.3};
const Vowel kVowelO{450, 800, 2830, 0.55, 0.12};
const Vowel kVowelU{325, 700, 2530, 0.3, 0.08};

// Builds three formants as centre (in harmonics), width and gain. widthScale widens all three by
// the same factor, so 1.6 turns widths of 1.6, 2.2 and 3.0 into 2.56, 3.52 and 4.8.
std::vector<Formant> vowelFormants(const Vowel& v, double widthScale = 1.0)
{
    const double base = 110.0;
    return {{v.f1 / base, 1.6 * widthScale, 1.0},
            {v.f2 / base, 2.2 * widthScale, v.g2},
            {v.f3 / base, 3.0 * widthScale, v.g3}};
}

// Mixes every field, gains included, so the formant heights move along with their frequencies.
Vowel mixVowel(const Vowel& a, const Vowel& b, double t)
{
    return {lerp(a.f1, b.f1, t), lerp(a.f2, b.f2, t), lerp(a.f3, b.f3, t), lerp(a.g2, b.g2, t),
            lerp(a.g3, b.g3, t)};
}

// Walks a vowel list by t in 0..1.
Vowel vowelPath(const std::vector<Vowel>& path, double t)
{
    // Spreads t over the gaps between neighbouring vowels. With five vowels and t = 0.6, x = 2.4,
    // so the mix runs from path[2] towards path[3].
    const double x = std::clamp(t, 0.0, 1.0) * double(path.size() - 1);
    // Clamps i to the last pair so that t = 1 gives x - i = 1, which is the final vowel rather
    // than a read past the end. This needs at least two vowels.
    const int i = std::min(int(x), int(path.size()) - 2);
    return mixVowel(path[i], path[i + 1], smoothStep(x - i));
}

// Multiplies each harmonic by floor plus the formant gain. The floor keeps harmonics far from
// every formant audible at that fraction of their level instead of silencing them.
Spectrum shapeBy(Spectrum s, const std::vector<Formant>& formants, double floor = 0.02)
{
    for (int k = 1; k <= kMaxHarmonic; ++k)
        s.amp[k] *= floor + formantGain(formants, k);
    return s;
}

// Amplitudes with random phases and a smooth random walk between two seeds over t.
Spectrum noisySpectrum(uint32_t seedA, uint32_t seedB, double t,
                       const std::function<double(int)>& envelope)
{
    // Two streams with fixed seeds: each call redraws the same values, so frames differ only
    // through t. Each harmonic takes its draws in the same order from both streams (level, then
    // phase); reordering them changes every timbre that uses this.
    Random ra(seedA), rb(seedB);
    Spectrum s;
    for (int k = 1; k <= kMaxHarmonic; ++k) {
        // The level is blended between the two seeds' draws, so t = 0 gives seedA's spectrum and t
        // = 1 gives seedB's.
        const double a = lerp(ra.next(), rb.next(), t);
        const double pa = ra.range(0, 2 * kPi), pb = rb.range(0, 2 * kPi);
        // The 0.25 offset keeps a low draw from dropping a harmonic to nothing; the envelope
        // decides the overall shape.
        s.amp[k] = envelope(k) * (0.25 + a);
        s.phase[k] = lerp(pa, pb, t);
    }
    return s;
}

// A struck object: partial ratios and decay rates, folded into one cycle at `scale`
// harmonics per ratio unit; the journey runs from the strike (t = 0) to the hum.
struct Partial {
    // Frequency relative to the fundamental; struckSpectrum multiplies it by scale to get its
    // place in harmonics.
    double ratio;
    double amp;
    double decay; // per unit of t
};

// Each partial decays as amp·e^(-decay·t). In BellFold, the partial {2.4, 0.6, 1.4} at scale 2
// sits at harmonic 4.8 and falls to about 0.15 by t = 1.
Spectrum struckSpectrum(const std::vector<Partial>& partials, double scale, double t,
                        double shimmer)
{
    Spectrum s;
    for (size_t i = 0; i < partials.size(); ++i) {
        const Partial& p = partials[i];
        const double position = p.ratio * scale;
        // Higher partials are given larger decay rates in the recipes, so the tone darkens as t
        // rises.
        const double a = p.amp * std::exp(-p.decay * t);
        // The fractional part of an inharmonic partial shows as phase that moves frame
        // to frame: crossfading frames then beats like the real partial would.
        const double frac = position - std::floor(position);
        // The phase term grows with t and with how far the partial sits from a whole harmonic;
        // whole-number positions keep a still phase. The 0.9·i offset staggers the partials'
        // starting phases.
        s.addFolded(position, a, 2 * kPi * shimmer * frac * t * 15.0 + 0.9 * double(i));
    }
    return s;
}

// --- category recipes ----------------------------------------------------------------

std::vector<FactoryTimbre> basicTimbres()
{
    return {
        {"Basic", "SynthBasic", "sine, triangle, saw, square and a narrow pulse in turn",
         [](int, double t) {
             // Four segments over t: seg picks the pair of shapes and m crossfades within it. At t
             // = 0.3, x = 1.2, so the crossfade runs from triangle towards saw at smoothStep(0.2).
             const double x = t * 4.0;
             // Capping seg at 3 makes t = 1 land at m = smoothStep(1) between cases 3 and 4, which
             // is the 0.15 pulse.
             const int seg = std::min(int(x), 3);
             const double m = smoothStep(x - seg);
             const auto shape = [seg](double p, int which) {
                 switch (which + seg) {
                 case 0: return sineShape(p);
                 case 1: return triangleShape(p);
                 case 2: return sawShape(p);
                 case 3: return pulseShape(p, 0.5);
                 default: return pulseShape(p, 0.15);
                 }
             };
             return renderShape([&](double p) { return lerp(shape(p, 0), shape(p, 1), m); });
         }},
        {"Basic", "SineTri", "a pure sine filling out into a triangle",
         [](int, double t) {
             return renderShape([t](double p) { return lerp(sineShape(p), triangleShape(p), t); });
         }},
        {"Basic", "TriSaw", "a triangle leaning over into a saw",
         [](int, double t) {
             // At t = 0 the rise and fall share the cycle equally (a triangle); at t = 1 the rise
             // takes 2 percent, leaving almost a falling saw.
             const double w = lerp(0.5, 0.02, t); // the rising part's share of the cycle
             return renderShape([w](double p) {
                 // Rises from -1 to 1 over [0, w), then falls back to -1 over the rest, so both
                 // ends meet at -1 with no jump at the wrap.
                 return p < w ? -1.0 + 2.0 * p / w : 1.0 - 2.0 * (p - w) / (1.0 - w);
             });
         }},
        {"Basic", "SoftSquare", "a sine driven ever harder into a rounded square",
         [](int, double t) {
             // Drive grows with t squared, from 1 to 15, so most of the squaring happens late: at
             // t = 0.5 it is only 4.5.
             const double drive = 1.0 + 14.0 * t * t;
             return renderShape([drive](double p) { return std::tanh(drive * sineShape(p)); });
         }},
        {"Basic", "HalfSine", "a half-wave rectified sine turning full-wave (octave up)",
         [](int, double t) {
             return renderShape([t](double p) {
                 const double s = sineShape(p);
                 // The negative half is scaled by -t: at t = 0 it is clipped to zero, and at t = 1
                 // it is flipped up to give |sin|.
                 return s > 0 ? s : -t * s;
             });
         }},
        {"Basic", "SineFold", "a sine through a wave folder opening up",
         [](int, double t) {
             // At gain 1 the sine's peaks just reach the fold point; above that the argument
             // passes π/2 and the wave folds back, up to gain 6 at t = 1.
             const double gain = 1.0 + 5.0 * t;
             return renderShape([gain](double p) { return std::sin(gain * kPi / 2 * sineShape(p)); });
         }},
    };
}

std::vector<FactoryTimbre> sawTimbres()
{
    return {
        {"Saw", "SawPhase", "a saw whose harmonics drift apart in phase: sweeping gives a phaser",
         [](int, double t) {
             // Only the phases change, by 2π·0.9·t·√k, so every frame has the same harmonic levels
             // and a different waveform.
             Spectrum s = sawSpectrum();
             for (int k = 1; k <= kMaxHarmonic; ++k)
                 s.phase[k] = 2 * kPi * t * 0.9 * std::sqrt(double(k));
             return renderSpectrum(s);
         }},
        {"Saw", "SawVost1", "a saw through a resonant peak that walks up like a vowel",
         [](int, double t) {
             // The peak rises exponentially from harmonic 2 at t = 0 to 48 at t = 1, and its width
             // grows with it.
             const double centre = 2.0 * std::pow(24.0, t); // harmonic 2 .. 48
             const std::vector<Formant> peak{{centre, 0.8 + 0.12 * centre, 2.5},
                                             {centre * 2.4, 1.5 + 0.2 * centre, 0.8}};
             // A floor of 0.25 keeps the unresonated saw well audible under the two peaks.
             return renderSpectrum(shapeBy(sawSpectrum(), peak, 0.25));
         }},
        {"Saw", "SawDark", "a bright saw closing down like a low-pass sweep",
         [](int, double t) {
             Spectrum s = sawSpectrum();
             // The cutoff falls from harmonic 200 to harmonic 4. At k = cutoff the harmonic is
             // divided by √2, and well above it by about (k/cutoff)².
             const double cutoff = 200.0 * std::pow(0.02, t); // harmonics
             for (int k = 1; k <= kMaxHarmonic; ++k)
                 s.amp[k] /= std::sqrt(1.0 + std::pow(k / cutoff, 4.0));
             return renderSpectrum(s);
         }},
        {"Saw", "SawDouble", "two saws sliding apart in phase: saw to octave saw",
         [](int, double t) {
             // At t = 1 the copy is shifted half a cycle, so the odd harmonics of the two saws
             // cancel and an octave-up saw is left.
             const double offset = 0.5 * t;
             return renderShape([offset](double p) {
                 return 0.5 * (sawShape(p) + sawShape(std::fmod(p + offset, 1.0)));
             });
         }},
        {"Saw", "SawStack", "a saw gathering its octave and fifth above",
         [](int, double t) {
             Spectrum s = sawSpectrum();
             // Even harmonics rise to 2.5x and multiples of 3 to 2x by t = 1; harmonic 6 gets
             // both, ending 5x louder.
             for (int k = 2; k <= kMaxHarmonic; k += 2)
                 s.amp[k] *= 1.0 + 1.5 * t;
             for (int k = 3; k <= kMaxHarmonic; k += 3)
                 s.amp[k] *= 1.0 + t;
             return renderSpectrum(s);
         }},
        {"Saw", "SawFold", "a saw folded back on itself, growing buzzier",
         [](int, double t) {
             const double gain = 1.0 + 3.0 * t;
             return renderShape([gain](double p) { return std::sin(gain * kPi / 2 * sawShape(p)); });
         }},
    };
}

std::vector<FactoryTimbre> pulseTimbres()
{
    return {
        {"Pulse", "FlangeSquare", "a square with a delayed copy of itself: a flanger sweep",
         [](int, double t) {
             // The delay grows from 0.004 to 0.204 cycles, quadratically, so the sweep slows at
             // the start and speeds up later.
             const double delay = 0.004 + 0.2 * t * t; // in cycles
             Spectrum s = squareSpectrum();
             Spectrum out;
             for (int k = 1; k <= kMaxHarmonic; ++k) {
                 // Adds a copy delayed by delay cycles to harmonic k: the sum has magnitude
                 // 2|cos(πk·delay)|, halved below, and its phase from atan2. Notches fall where
                 // k·delay is an odd half: at delay 0.1 that is harmonic 5.
                 const double re = 1.0 + std::cos(2 * kPi * k * delay);
                 const double im = -std::sin(2 * kPi * k * delay);
                 out.amp[k] = 0.5 * s.amp[k] * std::hypot(re, im);
                 out.phase[k] = std::atan2(im, re);
             }
             return renderSpectrum(out);
         }},
        {"Pulse", "PWMSweep", "pulse width from square down to a thin pulse",
         [](int, double t) {
             // The width goes from an even square (0.5) to a 6 percent pulse.
             const double w = lerp(0.5, 0.06, t);
             return renderShape([w](double p) { return pulseShape(p, w); });
         }},
        {"Pulse", "PulseNarrow", "a thin nasal pulse narrowing to a click-like buzz",
         [](int, double t) {
             const double w = lerp(0.1, 0.015, t);
             return renderShape([w](double p) { return pulseShape(p, w); });
         }},
        {"Pulse", "SquareSaw", "a square gaining its even harmonics until it is a saw",
         [](int, double t) {
             // Starting from a saw and scaling only the even harmonics by t gives odd 1/k
             // harmonics at t = 0, the square's levels, and the full saw at t = 1.
             Spectrum s = sawSpectrum();
             for (int k = 2; k <= kMaxHarmonic; k += 2)
                 s.amp[k] *= t;
             return renderSpectrum(s);
         }},
        {"Pulse", "HollowSquare", "a square with a notch sweeping through its harmonics",
         [](int, double t) {
             const double centre = 3.0 + 40.0 * t;
             Spectrum s = squareSpectrum();
             for (int k = 1; k <= kMaxHarmonic; ++k)
                 s.amp[k] *= 1.0 - 0.95 * std::exp(-0.5 * std::pow((k - centre) / (1.0 + 0.15 * centre), 2));
             return renderSpectrum(s);
         }},
        {"Pulse", "PulseComb", "two pulses of different widths beating against each other",
         [](int, double t) {
             // The narrow pulse's offset against the wide one grows from 0 to half a cycle.
             const double shift = 0.5 * t;
             return renderShape([shift](double p) {
                 return 0.5 * (pulseShape(p, 0.3) + pulseShape(std::fmod(p + shift, 1.0), 0.12));
             });
         }},
    };
}

// A slave oscillator restarted by the master cycle, at ratio r.
std::function<double(double)> synced(std::function<double(double)> slave, double ratio)
{
    // p is the master's phase in [0, 1); wrapping q restarts the slave at every master cycle. With
    // a ratio of 2.5 the slave runs two and a half cycles and then jumps back to its start.
    return [slave, ratio](double p) {
        const double q = p * ratio;
        return slave(q - std::floor(q));
    };
}

std::vector<FactoryTimbre> syncTimbres()
{
    return {
        {"Sync", "PulSync", "a hard-synced square whose slave climbs from unison to 7x",
         [](int, double t) {
             // The ratio goes from 1 to 7; at whole-number ratios the wrap falls at a slave
             // cycle's end.
             return renderShape(synced([](double q) { return pulseShape(q, 0.5); }, 1.0 + 6.0 * t));
         }},
        {"Sync", "SawSync", "the classic hard-sync saw sweep, slave from 1x to 8x",
         [](int, double t) { return renderShape(synced(sawShape, 1.0 + 7.0 * t)); }},
        {"Sync", "SineSync", "a synced sine: smooth at first, tearing as the ratio climbs",
         [](int, double t) { return renderShape(synced(sineShape, 1.0 + 4.5 * t)); }},
        {"Sync", "TriSync", "a synced triangle, a softer sync sweep",
         [](int, double t) { return renderShape(synced(triangleShape, 1.0 + 6.0 * t)); }},
        {"Sync", "SyncDown", "a saw sync sweep falling from 9x back to unison",
         [](int, double t) { return renderShape(synced(sawShape, 9.0 - 8.0 * t)); }},
        {"Sync", "SyncFormant", "a windowed synced sine: a resonance sliding up like a formant",
         [](int, double t) {
             // The ratio goes from 2 to 16. It need not be a whole number, because the window
             // below brings both ends of the cycle to zero.
             const double ratio = 2.0 + 14.0 * t;
             return renderShape([ratio](double p) {
                 // A raised-cosine window, 0 at p = 0 and p = 1, so a non-integer ratio leaves no
                 // jump where the cycle wraps.
                 const double window = 0.5 * (1.0 - std::cos(2 * kPi * p));
                 return window * std::sin(2 * kPi * ratio * p);
             });
         }},
    };
}

std::vector<FactoryTimbre> vocalTimbres()
{
    return {
        {"Vocal", "VocoderSwp", "a buzz through a 16-band vocoder sweeping a-e-i-o-u",
         [](int, double t) {
             // Five vowels over t: t = 0 is a, t = 1 is u, and each of the four gaps takes a
             // quarter of the journey.
             const Vowel v = vowelPath({kVowelA, kVowelE, kVowelI, kVowelO, kVowelU}, t);
             const std::vector<Formant> f = vowelFormants(v, 1.3);
             // The vocoder: the vowel's envelope sampled at 16 log-spaced band centres,
             // each band holding its level flat across its width.
             const int bands = 16;
             // Bands are spaced logarithmically between harmonic 1 and harmonic 45.
             const double lo = 1.0, hi = 45.0;
             Spectrum s = buzzSpectrum();
             for (int k = 1; k <= kMaxHarmonic; ++k) {
                 // Clamping to 0.999 keeps band at 15 or less; every harmonic from 45 up shares
                 // the top band.
                 const double pos = std::clamp(std::log(k / lo) / std::log(hi / lo), 0.0, 0.999);
                 const int band = int(pos * bands);
                 // Each harmonic takes the envelope's value at its band's centre. Harmonic 10
                 // gives pos ≈ 0.605, so band 9 and a centre near harmonic 9.6.
                 const double centre = lo * std::pow(hi / lo, (band + 0.5) / bands);
                 s.amp[k] *= 0.015 + formantGain(f, centre);
             }
             return renderSpectrum(s);
         }},
        {"Vocal", "VowelAEIOU", "a sung vowel gliding a, e, i, o, u",
         [](int, double t) {
             const Vowel v = vowelPath({kVowelA, kVowelE, kVowelI, kVowelO, kVowelU}, t);
             return renderSpectrum(shapeBy(buzzSpectrum(), vowelFormants(v)));
         }},
        {"Vocal", "ChoirOoh", "a soft choir opening from ooh to aah",
         [](int, double t) {
             const Vowel v = vowelPath({kVowelU, kVowelO, kVowelA}, t);
             // A steeper 1.6 tilt and wider formants with a 0.01 floor give a softer, darker
             // source than the buzz.
             return renderSpectrum(shapeBy(sawSpectrum(1.6), vowelFormants(v, 1.2), 0.01));
         }},
        {"Vocal", "OvertoneSinger", "a narrow formant picking out overtones 4 to 16 in turn",
         [](int, double t) {
             const double centre = 4.0 + 12.0 * t;
             // A fixed broad formant on the fundamental plus a narrow one with gain 6 that moves
             // from harmonic 4 to 16 across t.
             return renderSpectrum(shapeBy(buzzSpectrum(), {{1.0, 0.8, 0.5}, {centre, 0.45, 6.0}}, 0.03));
         }},
        {"Vocal", "TalkBox", "a square through a mouth saying i-a-u",
         [](int, double t) {
             const Vowel v = vowelPath({kVowelI, kVowelA, kVowelU}, t);
             // A slightly brighter-than-saw source (tilt 0.9) and formants narrowed to 0.8x.
             return renderSpectrum(shapeBy(sawSpectrum(0.9), vowelFormants(v, 0.8), 0.03));
         }},
        {"Vocal", "Whisper", "breathy vowels: formants over a noisy spectrum",
         [](int, double t) {
             const Vowel v = vowelPath({kVowelA, kVowelO, kVowelE}, t);
             const std::vector<Formant> f = vowelFormants(v, 1.6);
             // Fixed seeds, so every frame shares the same random levels and phases, blended by t;
             // only the vowel differs from frame to frame.
             const Spectrum s = noisySpectrum(101u, 202u, t, [&](int k) {
                 return (0.01 + formantGain(f, k)) / std::sqrt(double(k));
             });
             return renderSpectrum(s);
         }},
    };
}

std::vector<FactoryTimbre> noiseTimbres()
{
    return {
        {"Noise", "TunedNoise", "harmonics of random level and phase: pitched noise growing brighter",
         [](int, double t) {
             // The brightness knee rises from harmonic 8 to 240; each harmonic is divided by 1 +
             // (k/bright)².
             const double bright = 8.0 * std::pow(30.0, t);
             const Spectrum s = noisySpectrum(11u, 29u, t, [bright](int k) {
                 return 1.0 / std::sqrt(double(k)) / (1.0 + std::pow(k / bright, 2.0));
             });
             return renderSpectrum(s);
         }},
        {"Noise", "NoiseSweep", "a band of pitched noise sweeping up through the spectrum",
         [](int, double t) {
             // The band centre rises from harmonic 3 to 120; the gain falls by e^-2 (about 0.14)
             // one octave away from it.
             const double centre = 3.0 * std::pow(40.0, t);
             const Spectrum s = noisySpectrum(41u, 43u, t, [centre](int k) {
                 const double d = std::log2(k / centre);
                 return std::exp(-2.0 * d * d);
             });
             return renderSpectrum(s);
         }},
        {"Noise", "BreathPipe", "a flute tone with its breath noise rising",
         [](int, double t) {
             // Breath noise with its knee at harmonic 40, kept small at 0.02 before scaling.
             const Spectrum noise = noisySpectrum(71u, 73u, t, [](int k) {
                 return 0.02 / (1.0 + std::pow(k / 40.0, 2.0));
             });
             Spectrum s = noise;
             // The breath level goes from 0.3 to 2.8. The tone's harmonics are written after this
             // scaling, so they stay fixed while the breath rises.
             const double breath = 0.3 + 2.5 * t;
             for (int k = 1; k <= kMaxHarmonic; ++k)
                 s.amp[k] *= breath;
             // Overwrites the fundamental and adds to harmonics 2 and 3, on top of the noise they
             // already hold.
             s.amp[1] = 1.0;
             s.amp[2] += 0.2;
             s.amp[3] += 0.08;
             return renderSpectrum(s);
         }},
        {"Noise", "GritSaw", "a saw whose harmonics turn more and more ragged",
         [](int, double t) {
             // Reseeded on every call, so each harmonic keeps the same jitter and phase in every
             // frame and only their depth grows with t; this keeps neighbouring frames close.
             Random r(5u);
             Spectrum s = sawSpectrum();
             for (int k = 1; k <= kMaxHarmonic; ++k) {
                 const double jitter = r.next(), phase = r.range(0, 2 * kPi);
                 // A draw below 0.5 lowers a harmonic and one above raises it; max(0, …) keeps
                 // amplitudes from going negative.
                 s.amp[k] *= std::max(0.0, 1.0 + 1.6 * t * (jitter - 0.5));
                 s.phase[k] = t * phase;
             }
             return renderSpectrum(s);
         }},
        {"Noise", "Dust", "sparse random harmonics, thinning out",
         [](int, double t) {
             // A fixed seed, and a phase is drawn even for dropped harmonics, so each harmonic
             // keeps the same keep value every frame. As the threshold falls from 0.5 to 0.08,
             // harmonics only drop out and never come back.
             Random r(900u);
             Spectrum s;
             for (int k = 1; k <= kMaxHarmonic; ++k) {
                 const double keep = r.next();
                 const double phase = r.range(0, 2 * kPi);
                 if (keep < lerp(0.5, 0.08, t) || k == 1)
                     s.amp[k] = 1.0 / std::pow(k, 0.7);
                 s.phase[k] = phase;
             }
             return renderSpectrum(s);
         }},
        {"Noise", "Hiss", "a thin tone dissolving into bright pitched hiss",
         [](int, double t) {
             const Spectrum s = noisySpectrum(313u, 317u, t, [t](int k) {
                 // The fundamental falls from 3.3 to 0.3; the hiss starts at zero, grows with √t,
                 // and ramps up with k until harmonic 20.
                 return k == 1 ? 3.0 * (1.0 - t) + 0.3 : std::sqrt(t) * 0.2 * std::min(1.0, k / 20.0);
             });
             return renderSpectrum(s);
         }},
    };
}

std::vector<FactoryTimbre> bellTimbres()
{
    return {
        {"Bell", "BellFold", "a church bell from strike to hum, its partials folded into the cycle",
         [](int, double t) {
             const std::vector<Partial> p{{1.0, 1.0, 0.5},  {2.0, 0.8, 1.0}, {2.4, 0.6, 1.4},
                                          {3.0, 0.5, 1.8},  {4.0, 0.45, 2.4}, {5.33, 0.35, 3.0},
                                          {6.67, 0.3, 3.6}, {8.2, 0.25, 4.2}, {10.9, 0.2, 5.0}};
             // Partial ratios are doubled, so the 2.4 and 5.33 partials land at harmonics 4.8 and
             // 10.66.
             return renderSpectrum(struckSpectrum(p, 2.0, t, 0.25));
         }},
        {"Bell", "Tine", "an electric-piano tine: bell overtone fading to a round tone",
         [](int, double t) {
             const std::vector<Partial> p{{1.0, 1.0, 0.2}, {2.0, 0.25, 0.8}, {3.0, 0.12, 1.2},
                                          {7.1, 0.4, 4.0}, {14.2, 0.3, 6.0}};
             // Scale 1: the 7.1 and 14.2 tine partials sit between harmonics and fade fastest.
             return renderSpectrum(struckSpectrum(p, 1.0, t, 0.3));
         }},
        {"Bell", "Glock", "a glockenspiel bar: 1, 2.76, 5.40, 8.93",
         [](int, double t) {
             const std::vector<Partial> p{{1.0, 1.0, 0.3}, {2.76, 0.6, 1.5}, {5.40, 0.45, 2.6},
                                          {8.93, 0.3, 3.5}, {13.34, 0.15, 4.5}};
             // A scale of 4 spreads the bar's widely spaced partials over more harmonics.
             return renderSpectrum(struckSpectrum(p, 4.0, t, 0.2));
         }},
        {"Bell", "Marimba", "a marimba bar: a woody knock settling to its fundamental",
         [](int, double t) {
             const std::vector<Partial> p{{1.0, 1.0, 0.3}, {3.93, 0.5, 3.5}, {9.2, 0.3, 6.0},
                                          {15.7, 0.12, 8.0}};
             return renderSpectrum(struckSpectrum(p, 2.0, t, 0.15));
         }},
        {"Bell", "Gong", "a gong: a dense shimmer that blooms and then darkens",
         [](int, double t) {
             // Reseeded on every call, so all frames share the same 24 partials.
             Random r(77u);
             std::vector<Partial> p{{1.0, 1.0, 0.4}};
             for (int i = 0; i < 24; ++i) {
                 // Ratios between 1.3 and 13.3 if next() is in [0, 1); higher ratios get smaller
                 // amplitudes and faster decays.
                 const double ratio = 1.3 + 12.0 * r.next();
                 p.push_back({ratio, 0.5 / std::sqrt(ratio), 1.0 + 0.35 * ratio});
             }
             // The bloom: upper partials grow first, then decay.
             const double bloom = std::sin(kPi * std::min(1.0, t * 1.5));
             for (Partial& q : p)
                 if (q.ratio > 3.0)
                     q.amp *= 0.3 + bloom;
             return renderSpectrum(struckSpectrum(p, 3.0, t, 0.4));
         }},
        {"Bell", "Plate", "a metal plate: inharmonic partials in square-root spacing",
         [](int, double t) {
             std::vector<Partial> p;
             for (int i = 1; i <= 20; ++i) {
                 // Ratios grow as i^1.45: 2.73 for i = 2 and about 77 for i = 20, which is near
                 // harmonic 154 after the scale of 2.
                 const double ratio = std::pow(double(i), 1.45);
                 p.push_back({ratio, 1.0 / std::pow(i, 0.8), 0.3 + 0.25 * i});
             }
             return renderSpectrum(struckSpectrum(p, 2.0, t, 0.35));
         }},
    };
}

std::vector<FactoryTimbre> additiveTimbres()
{
    return {
        {"Additive", "QuelWavMult3c", "a triangle multiplied by a wave at 3x, then 6x, then 9x",
         [](int, double t) {
             // Ring multiplication: the modulator's harmonic walks 3 -> 9; the depth of
             // the multiplication grows with it, so the first frame is the plain wave.
             const double m = 3.0 + 6.0 * t;
             // The depth starts at 0.25 and reaches full ring multiplication at t = 0.75.
             const double depth = std::min(1.0, 0.25 + t);
             return renderShape([m, depth](double p) {
                 const double carrier = triangleShape(p);
                 const double below = std::floor(m), frac = m - below;
                 // Non-integer multiples are avoided by crossfading the cosines at the two
                 // neighbouring whole harmonics; m = 4.5 takes half of harmonic 4 and half of
                 // harmonic 5, so the modulator always fits the cycle.
                 const double modulator = std::cos(2 * kPi * below * p) * (1.0 - frac) +
                                          std::cos(2 * kPi * (below + 1.0) * p) * frac;
                 return carrier * (1.0 - depth + depth * modulator);
             });
         }},
        {"Additive", "Drawbars", "organ registrations pulled out one after another",
         [](int, double t) {
             // Footages 16', 8', 5 1/3', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1' relative to 16'.
             const int harmonic[] = {1, 2, 3, 4, 6, 8, 10, 12, 16};
             Spectrum s;
             for (int i = 0; i < 9; ++i) {
                 // Drawbar i ramps in over t from (i-1)/8 to i/8: the first two are already full
                 // at t = 0, and the 1' bar arrives last, over the final eighth.
                 const double pulled = std::clamp(t * 8.0 - i + 1.0, 0.0, 1.0);
                 s.amp[harmonic[i]] = (i < 2 ? 1.0 : 0.7) * pulled;
             }
             return renderSpectrum(s);
         }},
        {"Additive", "OddEven", "odd harmonics only, crossing over to even ones only",
         [](int, double t) {
             Spectrum s = sawSpectrum();
             for (int k = 2; k <= kMaxHarmonic; ++k)
                 s.amp[k] *= (k % 2) ? 1.0 - t : t;
             // The loop starts at 2 and this line sets the fundamental to 1, so it stays at full
             // level throughout the crossover.
             s.amp[1] = 1.0;
             return renderSpectrum(s);
         }},
        {"Additive", "HarmonicWalk", "a bright peak walking up the harmonics over a fundamental",
         [](int, double t) {
             // A Gaussian peak of width 1.2 harmonics moves from harmonic 1 to 24 over a steady
             // 0.6 fundamental.
             const double centre = 1.0 + 23.0 * t;
             Spectrum s;
             for (int k = 1; k <= kMaxHarmonic; ++k)
                 s.amp[k] = std::exp(-0.5 * std::pow((k - centre) / 1.2, 2.0)) + (k == 1 ? 0.6 : 0.0);
             return renderSpectrum(s);
         }},
        {"Additive", "SpectralTilt", "every harmonic at once, tilted from bright to mellow",
         [](int, double t) {
             // The tilt goes from 0.5 (bright) to 2.5 (mellow).
             Spectrum s = sawSpectrum(lerp(0.5, 2.5, t));
             for (int k = 1; k <= kMaxHarmonic; ++k)
                 s.phase[k] = 0.37 * k * k; // spread the energy to keep the peak low
             return renderSpectrum(s);
         }},
        {"Additive", "Cluster", "a cluster of neighbouring harmonics spreading out",
         [](int, double t) {
             const double width = 0.6 + 5.0 * t;
             Spectrum s;
             s.amp[1] = 0.7;
             // Centred on harmonic 9 and widening from 0.6 to 5.6; the loop starts at 2, so the
             // fundamental keeps its 0.7.
             for (int k = 2; k <= kMaxHarmonic; ++k)
                 s.amp[k] = std::exp(-0.5 * std::pow((k - 9.0) / width, 2.0));
             for (int k = 1; k <= kMaxHarmonic; ++k)
                 s.phase[k] = 1.3 * k;
             return renderSpectrum(s);
         }},
        {"Additive", "Glass", "a sine with glassy upper partials chiming in",
         [](int, double t) {
             Spectrum s;
             s.amp[1] = 1.0;
             // Each upper partial has its own onset through a staggered smoothStep argument, so
             // they enter one after another as t rises.
             s.amp[5] = 0.4 * t;
             s.amp[9] = 0.3 * smoothStep(t * 1.5);
             s.amp[14] = 0.2 * smoothStep(t * 2.0 - 0.6);
             s.amp[21] = 0.12 * smoothStep(t * 2.0 - 1.0);
             return renderSpectrum(s);
         }},
        {"Additive", "RingMult", "a saw ring-modulated by its own 5th harmonic, fading in",
         [](int, double t) {
             return renderShape([t](double p) {
                 // At t = 0 this is the plain saw; at t = 1 it is fully multiplied by the cosine
                 // at 5x.
                 return sawShape(p) * (1.0 - t + t * std::cos(2 * kPi * 5.0 * p));
             });
         }},
    };
}

} // namespace

const std::vector<FactoryTimbre>& factoryTimbres()
{
    // Built once, on first call, and shared afterwards. Group order sets the list order, and
    // within each category the first entry is the one renderExamples plays.
    static const std::vector<FactoryTimbre> all = [] {
        std::vector<FactoryTimbre> out;
        // Each group is a mutable copy of an initializer_list element, so moving its timbres out
        // is allowed.
        for (auto group : {basicTimbres(), sawTimbres(), pulseTimbres(), syncTimbres(), vocalTimbres(),
                           noiseTimbres(), bellTimbres(), additiveTimbres()})
            for (FactoryTimbre& t : group)
                out.push_back(std::move(t));
        return out;
    }();
    return all;
}

std::vector<float> renderTimbre(const FactoryTimbre& timbre)
{
    std::vector<float> out;
    // kFrames cycles of kCycle samples each, laid end to end.
    out.reserve(kFrames * kCycle);
    for (int frame = 0; frame < kFrames; ++frame) {
        // t runs from 0 at the first frame to 1 at the last; every recipe here ignores the frame
        // index and uses only t.
        Cycle cycle = timbre.make(frame, double(frame) / (kFrames - 1));
        cleanCycle(cycle);
        // Each frame is cleaned and leveled to the same peak and RMS targets before it is
        // appended.
        levelCycle(cycle, kFramePeak, kFrameRms);
        out.insert(out.end(), cycle.begin(), cycle.end());
    }
    return out;
}

} // namespace timbregen
