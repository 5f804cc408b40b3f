// The factory presets (see the header). Every sound starts from the init patch and states only
// what it changes: its eight timbres (the pad's Y axis runs through them, slot 1 at the top),
// where the origin sits and how the orbit and the path move around it, its envelopes, filter,
// matrix routes and effects.
//
// Units are the controls' own: knobs 0..1 (bipolar knobs and matrix amounts centred at 0.5),
// envelope stages 0..1 with the sustain measured downward (0 holds the full level), stepped
// controls by index (filter 0 low-pass, 1 band-pass, 2 high-pass; unison 0, 1, 2 for 1, 2, 4
// voices; path 0 loop, 1 back and forth, 2 once).
#include "FactoryPresets.h"

#include <cmath>
#include <set>

namespace {

// 2π in single precision, used by `path()` to spread its points over one full turn.
constexpr float kTwoPi = 6.2831853f;

// Stage order attack, decay, sustain, release. This is the order in which `env()` copies them into
// a patch's four-entry stage arrays.
struct Env {
    float a, d, s, r;
};

// One preset under construction.
class Design {
public:
    // Each preset is a chain of setters that all return `*this` and write into `_p`, a private
    // copy of the init patch; `done()` hands it out. A later call overwrites only the fields it
    // sets. So order within a chain matters only when two calls touch the same field, such as two
    // `route()` calls on one row.
    Design(const Patch& init, const PadGeometry& pad, std::string category, std::string name)
        : _pad(pad), _category(std::move(category))
    {
        _p = init;
        _p.name = std::move(name);
        // The init patch's path is dropped, so a sound without `path()` or `sweep()` has no path
        // points.
        _p.path.clear();
        // A plain playable start: poly, no modulation moving, the filter fairly open.
        _p.mono = 0.0f;
        _p.legato = 0;
        // Only the orbit amounts are zeroed. `orbitRate` and `orbitSync` keep the init patch's
        // values until `orbit()` sets all four.
        _p.orbitXAmount = 0.0f;
        _p.orbitYAmount = 0.0f;
        // Runs with the default drive 0.2 and mode 0, low-pass. It stores amount 0 as 0.5, the
        // knob's centre, and drive as cbrt(1.3 / 8) ≈ 0.546.
        filter(0.6f, 0.2f, 0.0f);
        _p.delayMix = 0.0f;
        // Feedback starts at 0.3 while the mix is 0. A later `delay()` sets all four delay fields.
        _p.delayFeedback = 0.3f;
        _p.volume = 0.9f;
        // Starting envelopes: the amp envelope sustains at 0.1, the filter envelope at 0.5 and the
        // mod envelope at 1.0, all counted downward.
        env(0, {0.02f, 0.3f, 0.1f, 0.2f});
        env(1, {0.0f, 0.3f, 0.5f, 0.2f});
        env(2, {0.0f, 0.4f, 1.0f, 0.2f});
    }

    Design& timbres(std::initializer_list<const char*> names)
    {
        // Fills the slots in order and drops names past `kPatchTimbres`. Each slot left over
        // copies the one before it, so every trailing slot repeats the last name. For Rubber Sub,
        // slots 0–3 take the four names and slots 4–7 all become "SynthBasic". The tail loop reads
        // slot i − 1, so the list needs at least one name.
        int i = 0;
        for (const char* n : names)
            if (i < kPatchTimbres)
                _p.timbres[i++] = n;
        for (; i < kPatchTimbres; ++i)
            _p.timbres[i] = _p.timbres[i - 1];
        return *this;
    }
    // The origin from 0..1 across the pad (y: slot 1 at 0, slot 8 at 1).
    Design& at(float nx, float ny)
    {
        const float s = _pad.margin;
        // The origin is placed in an area inset by half the margin on each side: nx = 0 gives
        // margin/2, nx = 1 gives width − margin/2. With a margin of 20 and a width of 400, nx =
        // 0.4 gives 10 + 0.4 × 380 = 162.
        _p.cursor = PatchPoint{s * 0.5f + nx * (_pad.width - s), s * 0.5f + ny * (_pad.height - s)};
        return *this;
    }
    Design& amp(Env e) { return env(0, e); }
    Design& filterEnv(Env e) { return env(1, e); }
    Design& modEnv(Env e) { return env(2, e); }
    // cutoff and resonance as knob positions; amount is how far the filter envelope opens the
    // filter (-1..1, the knob's cubic curve undone); drive 0 feeds the filter at unity, each
    // 1 adds one and a half times that.
    Design& filter(float cutoff, float resonance, float amount, float drive = 0.2f, int mode = 0)
    {
        _p.filterCutoff = cutoff;
        _p.filterResonance = resonance;
        // The amount maps to 0.5 + 0.5·cbrt(amount): 0 gives 0.5, 1 gives 1, −1 gives 0, and 0.65
        // gives about 0.933. `std::cbrt` keeps the sign, so negative amounts land below the
        // centre.
        _p.filterAmount = 0.5f + 0.5f * std::cbrt(amount);
        // A gain of 1 + 1.5·drive is stored as cbrt(gain / 8). Drive 0 gives 0.5, the default 0.2
        // about 0.546, and 1.5 about 0.741. A stored 1 would mean a gain of 8, which is drive ≈
        // 4.67.
        _p.filterDrive = std::cbrt((1.0f + 1.5f * drive) / 8.0f);
        // The stepped mode is kept in a float field as its index.
        _p.filterMode = float(mode);
        return *this;
    }
    // Mono, legato and glide are set together. `mono(false, 0)`, as in Pluck Bass and Bit Lead,
    // gives mono with neither legato nor glide.
    Design& mono(bool legato, float glide)
    {
        _p.mono = 1.0f;
        _p.legato = legato ? 1 : 0;
        _p.glide = glide;
        return *this;
    }
    Design& orbit(float rate, float x, float y, bool sync = false)
    {
        // The rate and both amounts are stored as given, with no centring. Sync becomes 0 or 1 in
        // a float field.
        _p.orbitRate = rate;
        _p.orbitXAmount = x;
        _p.orbitYAmount = y;
        _p.orbitSync = sync ? 1.0f : 0.0f;
        return *this;
    }
    Design& lfo(float rate, float shape, bool sync = false, bool keyTrigger = true)
    {
        _p.lfoRate = rate;
        _p.lfoShape = shape;
        _p.lfoSync = sync ? 1.0f : 0.0f;
        // Key trigger defaults to on. Drawbar Organ, Dark Cloud, Dust Storm and Lo-Fi Tape pass
        // false.
        _p.lfoKeyTrigger = keyTrigger ? 1 : 0;
        return *this;
    }
    // A matrix row; amounts as bipolar -1..1 (stored centred at 0.5).
    Design& route(int row, const char* src, float srcAmount, const char* ctl, float ctlAmount, const char* dst)
    {
        // Source, control and destination are kept as the given names. Amounts of −1..1 become
        // 0..1, for example 0.6 becomes 0.8 and 0 becomes 0.5. Calling again with the same row
        // replaces that row.
        _p.matrix[row] = PatchMatrixRow{src, 0.5f + 0.5f * srcAmount, ctl, 0.5f + 0.5f * ctlAmount, dst};
        return *this;
    }
    Design& thick(float crush, float drive, float detune, int unison)
    {
        _p.crush = crush;
        _p.thickDrive = drive;
        _p.detune = detune;
        // The unison step index (0, 1 or 2) is stored as a float.
        _p.unison = float(unison);
        return *this;
    }
    Design& delay(float time, float feedback, float mix, bool sync = false)
    {
        _p.delayTime = time;
        _p.delayFeedback = feedback;
        _p.delayMix = mix;
        _p.delaySync = sync ? 1.0f : 0.0f;
        return *this;
    }
    Design& volume(float v)
    {
        // Replaces the constructor's 0.9.
        _p.volume = v;
        return *this;
    }
    // A closed figure around the origin: n points on a curve of radii rx, ry (fractions of the
    // pad), with `lobes` petals; the width follows the distance from the centre.
    Design& path(int n, float rx, float ry, int lobes, float rate, int mode = 0, bool sync = false)
    {
        // Clears first, so `path()` and `sweep()` replace any earlier figure rather than adding to
        // it.
        _p.path.clear();
        for (int i = 0; i < n; ++i) {
            // Point i sits at angle t = 2π·i/n. Its radius factor k = 0.6 + 0.4·cos(lobes·t)
            // swings between 0.2 and 1, `lobes` times per turn; lobes = 0 gives k = 1, a plain
            // ellipse. The offsets are rx·width·k·cos t and ry·height·k·sin t. The third value is
            // 0.5 + 0.5·sin((lobes + 1)·t).
            const float t = kTwoPi * float(i) / float(n);
            const float k = lobes > 0 ? 0.6f + 0.4f * std::cos(float(lobes) * t) : 1.0f;
            // Glass Halo (32 points, rx 0.2, ry 0.15, 3 lobes): point 0 has t = 0 and k = 1,
            // offset (0.2·width, 0), third value 0.5. Point 8 has t = π/2 and k = 0.6 +
            // 0.4·cos(3π/2) = 0.6, offset (0, 0.09·height), third value 0.5 + 0.5·sin 2π = 0.5.
            _p.path.push_back(PatchPathPoint{rx * _pad.width * k * std::cos(t), ry * _pad.height * k * std::sin(t),
                                             0.5f + 0.5f * std::sin(float(lobes + 1) * t)});
        }
        _p.pathRate = rate;
        // Mode defaults to 0, a loop.
        _p.pathMode = float(mode);
        _p.pathSync = sync ? 1.0f : 0.0f;
        return *this;
    }
    // A straight sweep from (x0, y0) to (x1, y1) relative to the origin, in fractions of the pad.
    Design& sweep(int n, float x0, float y0, float x1, float y1, float rate, int mode = 1, bool sync = false)
    {
        _p.path.clear();
        for (int i = 0; i < n; ++i) {
            // t runs from 0 at the first point to 1 at the last. The endpoints are hit exactly and
            // the third value rises from 0 to 1. With n = 1 the single point sits at (x0, y0) with
            // value 0, and the division is never reached.
            const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
            // Talking Lead's 24 points run from −0.35·width to +0.35·width in steps of 0.7/23 ≈
            // 0.0304 of the width, with no vertical offset.
            _p.path.push_back(PatchPathPoint{(x0 + (x1 - x0) * t) * _pad.width, (y0 + (y1 - y0) * t) * _pad.height, t});
        }
        _p.pathRate = rate;
        // Mode defaults to 1, back and forth.
        _p.pathMode = float(mode);
        _p.pathSync = sync ? 1.0f : 0.0f;
        return *this;
    }

    // Returns the category and patch as a new `FactoryPreset`. Being const, it leaves the Design
    // as it was.
    FactoryPreset done() const { return FactoryPreset{_category, _p}; }

private:
    Design& env(int which, Env e)
    {
        // 0 picks `vcaEnv` for `amp()`, 1 picks `vcfEnv` for `filterEnv()`, and any other value
        // picks `modEnv`.
        float* stages = which == 0 ? _p.vcaEnv : which == 1 ? _p.vcfEnv : _p.modEnv;
        stages[0] = e.a;
        stages[1] = e.d;
        stages[2] = e.s;
        stages[3] = e.r;
        return *this;
    }

    Patch _p;
    // A copy of the pad's size and margin, used by `at()`, `path()` and `sweep()` to turn
    // fractions into pad units.
    PadGeometry _pad;
    std::string _category;
};

} // namespace

std::vector<FactoryPreset> factoryPresets(const Patch& init, const PadGeometry& pad)
{
    // Order is fixed: "Default" with category "." first, then the basses, leads, keys, pads,
    // plucks, motion and textures folders.
    std::vector<FactoryPreset> out;
    // Captures `init` and `pad` by reference, so every Design starts from the same init patch and
    // geometry.
    auto make = [&](const char* category, const char* name) { return Design(init, pad, category, name); };

    // The first sound: a warm, slowly circling poly synth that shows the pad at work.
    out.push_back(make(".", "Default")
                      .timbres({"SawPhase", "SawVost1", "SquareSaw", "SoftSquare", "Drawbars", "Glass", "ChoirOoh",
                                "SynthBasic"})
                      .at(0.4f, 0.35f)
                      .orbit(0.25f, 0.08f, 0.12f)
                      .amp({0.05f, 0.3f, 0.15f, 0.35f})
                      .filterEnv({0.02f, 0.4f, 0.5f, 0.3f})
                      .filter(0.55f, 0.25f, 0.65f)
                      .thick(1.0f, 0.1f, 0.2f, 1)
                      .delay(0.3f, 0.3f, 0.18f)
                      .done());

    // ---- basses: mono, tight, the filter envelope doing the talking ----
    out.push_back(make("basses", "Rubber Sub")
                      .timbres({"HalfSine", "SineTri", "SoftSquare", "SynthBasic"})
                      .at(0.2f, 0.15f).mono(true, 0.15f)
                      .amp({0.0f, 0.35f, 0.2f, 0.08f}).filterEnv({0.0f, 0.25f, 0.7f, 0.1f})
                      .filter(0.22f, 0.35f, 0.7f, 0.6f).thick(1.0f, 0.2f, 0.0f, 0).volume(0.9f).done());
    // Drive 1.2 is stored as cbrt(2.8 / 8) ≈ 0.705. Row 0's control "velocity" at 0.6 is stored as
    // 0.8, and its "off" source amount as 0.5.
    out.push_back(make("basses", "Acid Line")
                      .timbres({"SawDark", "SquareSaw", "SawFold", "PulseNarrow"})
                      .at(0.3f, 0.2f).mono(true, 0.35f)
                      .amp({0.0f, 0.2f, 0.3f, 0.05f}).filterEnv({0.0f, 0.18f, 0.85f, 0.05f})
                      .filter(0.45f, 0.85f, 0.9f, 1.2f)
                      .route(0, "off", 0.0f, "velocity", 0.6f, "filter-amount")
                      .thick(1.0f, 0.35f, 0.0f, 0).delay(0.375f, 0.35f, 0.12f, true).done());
    // Row 0's LFO amount 0.5 becomes 0.75 and its mod-wheel amount 1 becomes 1. Row 1's position-x
    // amount 0.4 becomes 0.7. The orbit amount is on X only, and both the orbit and the LFO are
    // synced.
    out.push_back(make("basses", "Growl Wheel")
                      .timbres({"SawFold", "GritSaw", "SyncDown", "SawSync"})
                      .at(0.5f, 0.3f).mono(true, 0.1f)
                      .amp({0.0f, 0.3f, 0.1f, 0.1f}).filter(0.3f, 0.55f, 0.4f, 1.5f)
                      .lfo(0.55f, 0.3f, true)
                      .route(0, "lfo", 0.5f, "mod-wheel", 1.0f, "filter-frequency")
                      .route(1, "position-x", 0.4f, "off", 0.0f, "filter-resonance")
                      .orbit(0.45f, 0.2f, 0.0f, true).thick(0.85f, 0.3f, 0.1f, 1).done());
    // Amp sustain 1.0 with decay 0.25, the filter envelope decaying at 0.15.
    out.push_back(make("basses", "Pluck Bass")
                      .timbres({"Marimba", "SynthBasic", "TriSaw", "HalfSine"})
                      .at(0.15f, 0.05f).mono(false, 0.0f)
                      .amp({0.0f, 0.25f, 1.0f, 0.1f}).filterEnv({0.0f, 0.15f, 0.9f, 0.1f})
                      .filter(0.3f, 0.55f, 0.9f, 0.8f).volume(0.95f).done());
    // Unison step 2 (four voices) with detune 0.45 and the lowest volume among the basses, 0.75.
    out.push_back(make("basses", "Fold Reese")
                      .timbres({"SawDouble", "SawStack", "SawDark", "SawPhase"})
                      .at(0.6f, 0.25f).mono(true, 0.2f)
                      .amp({0.01f, 0.4f, 0.0f, 0.15f}).filter(0.32f, 0.3f, 0.3f, 0.9f)
                      .lfo(0.2f, 0.0f).route(0, "lfo", 0.35f, "off", 0.0f, "filter-frequency")
                      .thick(1.0f, 0.25f, 0.45f, 2).volume(0.75f).done());
    // The last `filter()` argument, 1, selects band-pass.
    out.push_back(make("basses", "Square Thump")
                      .timbres({"SoftSquare", "HollowSquare", "PulseComb", "SquareSaw"})
                      .at(0.3f, 0.2f).mono(true, 0.05f)
                      .amp({0.0f, 0.4f, 0.3f, 0.06f}).filterEnv({0.0f, 0.2f, 0.6f, 0.05f})
                      .filter(0.5f, 0.3f, 0.75f, 1.5f, 1).thick(0.7f, 0.25f, 0.0f, 0).volume(1.0f).done());
    // The longest glide of the basses, 0.5. It is the only bass with an orbit, which has a small Y
    // amount of 0.05.
    out.push_back(make("basses", "Deep Drone Bass")
                      .timbres({"SineFold", "HalfSine", "TunedNoise", "SineSync"})
                      .at(0.6f, 0.45f).mono(true, 0.5f)
                      .amp({0.1f, 0.5f, 0.0f, 0.4f}).filter(0.35f, 0.7f, 0.2f, 1.2f)
                      .orbit(0.1f, 0.15f, 0.05f).lfo(0.1f, 0.5f)
                      .route(0, "lfo", 0.3f, "off", 0.0f, "filter-resonance").done());

    // ---- leads: singing monos with glide, delays on the beat ----
    out.push_back(make("leads", "Glide Saw Lead")
                      .timbres({"SawVost1", "SawStack", "SawPhase", "SawDouble"})
                      .at(0.5f, 0.3f).mono(true, 0.45f)
                      .amp({0.01f, 0.3f, 0.1f, 0.25f}).filterEnv({0.02f, 0.3f, 0.4f, 0.2f})
                      .filter(0.5f, 0.4f, 0.5f, 0.6f)
                      .route(0, "off", 0.0f, "mod-wheel", 0.4f, "pitch-1-semitone")
                      .thick(1.0f, 0.2f, 0.25f, 1).delay(0.5f, 0.4f, 0.22f, true).done());
    // The orbit sets only a tiny Y amount (0.05) next to X 0.3. The filter route is scaled by
    // pressure at 0.8, stored as 0.9.
    out.push_back(make("leads", "Sync Scream")
                      .timbres({"SawSync", "PulSync", "SyncFormant", "TriSync"})
                      .at(0.3f, 0.4f).mono(true, 0.3f).orbit(0.35f, 0.3f, 0.05f)
                      .amp({0.0f, 0.3f, 0.05f, 0.2f}).filter(0.7f, 0.3f, 0.3f, 1.0f)
                      .route(0, "position-x", 0.5f, "pressure", 0.8f, "filter-frequency")
                      .thick(1.0f, 0.3f, 0.0f, 0).delay(0.375f, 0.45f, 0.2f, true).done());
    // Two pitch rows add up: the LFO scaled by the mod wheel, and the mod envelope. The mod
    // envelope has a slow attack of 0.5 and sustain 0 (counted downward).
    out.push_back(make("leads", "Whistle Vibrato")
                      .timbres({"HalfSine", "SineTri", "OvertoneSinger", "BreathPipe"})
                      .at(0.3f, 0.3f).mono(true, 0.3f)
                      .amp({0.08f, 0.3f, 0.05f, 0.3f}).filter(0.9f, 0.35f, 0.1f, 0.8f)
                      .modEnv({0.5f, 0.5f, 0.0f, 0.3f}).lfo(0.55f, 0.0f, false, true)
                      .route(0, "lfo", 0.15f, "mod-wheel", 0.6f, "pitch-1-semitone")
                      .route(1, "mod", 0.25f, "off", 0.0f, "pitch-1-semitone")
                      .delay(0.45f, 0.35f, 0.25f).done());
    out.push_back(make("leads", "Square Hero")
                      .timbres({"HollowSquare", "PulseNarrow", "PWMSweep", "SquareSaw"})
                      .at(0.4f, 0.45f).mono(true, 0.25f).orbit(0.3f, 0.25f, 0.0f)
                      .amp({0.0f, 0.2f, 0.1f, 0.2f}).filter(0.6f, 0.35f, 0.4f, 0.7f)
                      .route(0, "off", 0.0f, "velocity", 0.5f, "filter-frequency")
                      .delay(0.25f, 0.3f, 0.18f, true).done());
    // A 24-point horizontal sweep through the origin, played back and forth. Row 0 routes the mod
    // wheel to the path rate.
    out.push_back(make("leads", "Talking Lead")
                      .timbres({"TalkBox", "VowelAEIOU", "VocoderSwp", "SyncFormant"})
                      .at(0.5f, 0.2f).mono(true, 0.2f)
                      .sweep(24, -0.35f, 0.0f, 0.35f, 0.0f, 0.35f, 1)
                      .amp({0.01f, 0.3f, 0.05f, 0.2f}).filter(0.65f, 0.5f, 0.3f, 0.5f)
                      .route(0, "off", 0.0f, "mod-wheel", 0.8f, "path-rate")
                      .delay(0.4f, 0.3f, 0.15f).done());
    // Poly-style mono without glide. Crush 0.25 is stored as given through `thick()`.
    out.push_back(make("leads", "Bit Lead")
                      .timbres({"PulseNarrow", "SquareSaw", "PulseComb", "HollowSquare"})
                      .at(0.7f, 0.35f).mono(false, 0.0f)
                      .amp({0.0f, 0.2f, 0.2f, 0.1f}).filter(0.8f, 0.2f, 0.2f, 0.3f)
                      .thick(0.25f, 0.1f, 0.0f, 0).delay(0.1875f, 0.45f, 0.2f, true).done());

    // ---- keys: poly, struck, velocity-bright ----
    out.push_back(make("keys", "Tine Piano")
                      .timbres({"Tine", "BellFold", "Glass", "SineTri"})
                      .at(0.3f, 0.1f).amp({0.0f, 0.55f, 0.6f, 0.35f}).filterEnv({0.0f, 0.45f, 0.6f, 0.3f})
                      .filter(0.45f, 0.15f, 0.6f, 0.2f)
                      .route(0, "off", 0.0f, "velocity", 0.7f, "filter-frequency")
                      .orbit(0.3f, 0.03f, 0.0f).delay(0.35f, 0.25f, 0.12f).done());
    // The free-running LFO (key trigger off) feeds pitch through the mod wheel. Amp sustain 0 and
    // release 0.05.
    out.push_back(make("keys", "Drawbar Organ")
                      .timbres({"Drawbars", "OddEven", "HarmonicWalk", "Cluster"})
                      .at(0.25f, 0.1f).amp({0.0f, 0.1f, 0.0f, 0.05f}).filter(0.85f, 0.1f, 0.0f, 0.3f)
                      .lfo(0.7f, 0.0f, false, false).route(0, "lfo", 0.08f, "mod-wheel", 1.0f, "pitch-1-semitone")
                      .thick(1.0f, 0.15f, 0.15f, 1).volume(0.7f).done());
    out.push_back(make("keys", "Soft Clav")
                      .timbres({"PulseNarrow", "PWMSweep", "SquareSaw", "TriSaw"})
                      .at(0.45f, 0.1f).amp({0.0f, 0.3f, 0.8f, 0.1f}).filterEnv({0.0f, 0.12f, 0.8f, 0.1f})
                      .filter(0.35f, 0.5f, 0.75f, 0.5f, 1).volume(0.9f).done());
    // `filter()` is given only three arguments, so drive is 0.2 and mode is low-pass. The LFO goes
    // to volume.
    out.push_back(make("keys", "Glass Rhodes")
                      .timbres({"Glass", "Tine", "Plate", "BellFold"})
                      .at(0.6f, 0.2f).amp({0.0f, 0.6f, 0.5f, 0.4f}).filter(0.55f, 0.2f, 0.4f)
                      .filterEnv({0.0f, 0.5f, 0.5f, 0.4f}).lfo(0.45f, 0.0f)
                      .route(0, "lfo", 0.25f, "off", 0.0f, "volume")
                      .delay(0.5f, 0.35f, 0.2f, true).done());
    // `filter()` before `filterEnv()` changes nothing, since they set different fields. Row 0 uses
    // key pitch at 0.5, stored as 0.75.
    out.push_back(make("keys", "Mallet Keys")
                      .timbres({"Marimba", "Glock", "Tine", "HalfSine"})
                      .at(0.2f, 0.3f).amp({0.0f, 0.4f, 1.0f, 0.3f})
                      .filter(0.6f, 0.15f, 0.5f).filterEnv({0.0f, 0.3f, 0.8f, 0.3f})
                      .route(0, "off", 0.0f, "key-pitch", 0.5f, "filter-frequency").done());
    // Unison step 2 with detune 0.5. No `mono()` call, so it keeps the constructor's poly setting.
    out.push_back(make("keys", "Chorus Stack")
                      .timbres({"SynthBasic", "SawPhase", "SoftSquare", "TriSaw"})
                      .at(0.35f, 0.25f).amp({0.01f, 0.4f, 0.2f, 0.3f}).filter(0.5f, 0.25f, 0.5f)
                      .filterEnv({0.0f, 0.35f, 0.4f, 0.3f}).thick(1.0f, 0.1f, 0.5f, 2).volume(0.85f).done());

    // ---- pads: slow, wide, moving ----
    out.push_back(make("pads", "Choir Drift")
                      .timbres({"ChoirOoh", "OvertoneSinger", "VowelAEIOU", "Whisper"})
                      .at(0.4f, 0.3f).orbit(0.12f, 0.25f, 0.2f)
                      .amp({0.3f, 0.5f, 0.0f, 0.6f}).filter(0.6f, 0.2f, 0.1f)
                      .thick(1.0f, 0.0f, 0.3f, 1).delay(0.6f, 0.5f, 0.3f).volume(0.7f).done());
    // The filter envelope has a slow attack (0.5), and an LFO at amount 0.1 (stored as 0.55)
    // nudges the cutoff.
    out.push_back(make("pads", "Warm Strings")
                      .timbres({"SawStack", "SawDouble", "SawPhase", "SawVost1"})
                      .at(0.3f, 0.35f).orbit(0.1f, 0.1f, 0.08f)
                      .amp({0.3f, 0.5f, 0.05f, 0.55f}).filter(0.42f, 0.15f, 0.3f)
                      .filterEnv({0.5f, 0.5f, 0.2f, 0.5f}).lfo(0.3f, 0.5f)
                      .route(0, "lfo", 0.1f, "off", 0.0f, "filter-frequency")
                      .thick(1.0f, 0.05f, 0.55f, 2).volume(0.85f).done());
    // A three-lobed 32-point figure around an origin half-way across. Its 0.75 delay is synced.
    out.push_back(make("pads", "Glass Halo")
                      .timbres({"Glass", "Plate", "Glock", "Cluster"})
                      .at(0.5f, 0.2f).path(32, 0.2f, 0.15f, 3, 0.15f)
                      .amp({0.4f, 0.5f, 0.1f, 0.7f}).filter(0.7f, 0.2f, 0.1f)
                      .delay(0.75f, 0.55f, 0.35f, true).volume(0.85f).done());
    // Crush 0.9 with a four-voice unison.
    out.push_back(make("pads", "Dark Cloud")
                      .timbres({"SawDark", "Hiss", "TunedNoise", "BreathPipe"})
                      .at(0.25f, 0.5f).orbit(0.08f, 0.2f, 0.3f)
                      .amp({0.35f, 0.5f, 0.0f, 0.75f}).filter(0.3f, 0.45f, 0.2f, 0.6f)
                      .lfo(0.15f, 0.6f, false, false).route(0, "lfo", 0.3f, "off", 0.0f, "filter-frequency")
                      .thick(0.9f, 0.1f, 0.35f, 2).delay(0.7f, 0.6f, 0.3f).volume(0.85f).done());
    // Sixteen points from offset (0, −0.2·height) to (0.5·width, +0.2·height), each step 1/15 of
    // the way, at rate 0.08. Pressure drives the cutoff.
    out.push_back(make("pads", "Vocal Swell")
                      .timbres({"VocoderSwp", "TalkBox", "ChoirOoh", "VowelAEIOU"})
                      .at(0.2f, 0.4f).sweep(16, 0.0f, -0.2f, 0.5f, 0.2f, 0.08f, 1)
                      .amp({0.3f, 0.5f, 0.0f, 0.6f}).filter(0.55f, 0.3f, 0.2f)
                      .route(0, "off", 0.0f, "pressure", 0.7f, "filter-frequency")
                      .thick(1.0f, 0.0f, 0.25f, 1).delay(0.5f, 0.45f, 0.25f, true).volume(0.85f).done());
    out.push_back(make("pads", "Additive Dawn")
                      .timbres({"HarmonicWalk", "SpectralTilt", "OddEven", "Drawbars"})
                      .at(0.1f, 0.2f).orbit(0.06f, 0.4f, 0.1f)
                      .amp({0.35f, 0.5f, 0.0f, 0.7f}).filter(0.65f, 0.15f, 0.15f)
                      .thick(1.0f, 0.0f, 0.4f, 2).delay(0.55f, 0.4f, 0.25f).volume(0.85f).done());
    // The filter envelope has the slowest attack here, 0.6.
    out.push_back(make("pads", "PWM Pad")
                      .timbres({"PWMSweep", "FlangeSquare", "HollowSquare", "PulseComb"})
                      .at(0.5f, 0.4f).orbit(0.15f, 0.35f, 0.0f)
                      .amp({0.5f, 0.4f, 0.05f, 0.5f}).filter(0.45f, 0.25f, 0.3f)
                      .filterEnv({0.6f, 0.6f, 0.3f, 0.5f}).thick(1.0f, 0.05f, 0.3f, 1).volume(0.85f).done());

    // ---- plucks: short, bright, rhythmic ----
    out.push_back(make("plucks", "Harp Pluck")
                      .timbres({"SineTri", "TriSaw", "Glass", "HalfSine"})
                      .at(0.3f, 0.2f).amp({0.0f, 0.45f, 1.0f, 0.4f}).filterEnv({0.0f, 0.25f, 1.0f, 0.3f})
                      .filter(0.3f, 0.25f, 0.8f).delay(0.375f, 0.35f, 0.2f, true).done());
    // A bright pizzicato envelope with a two-voice unison at detune 0.2.
    out.push_back(make("plucks", "Pizzicato Saw")
                      .timbres({"SawVost1", "SawDark", "SawPhase", "SawStack"})
                      .at(0.4f, 0.3f).amp({0.0f, 0.4f, 0.8f, 0.15f}).filterEnv({0.0f, 0.25f, 0.8f, 0.1f})
                      .filter(0.4f, 0.4f, 0.85f, 0.6f).thick(1.0f, 0.0f, 0.2f, 1).volume(1.0f).done());
    // No filter envelope call, so it keeps the constructor's filter envelope.
    out.push_back(make("plucks", "Kalimba")
                      .timbres({"Glock", "Marimba", "Tine", "BellFold"})
                      .at(0.55f, 0.3f).amp({0.0f, 0.35f, 1.0f, 0.35f})
                      .filter(0.7f, 0.1f, 0.3f).delay(0.25f, 0.25f, 0.15f, true).done());
    // `volume()` before `delay()` makes no difference. The synced 0.1875 delay has feedback 0.6
    // and mix 0.35.
    out.push_back(make("plucks", "Echo Blip")
                      .timbres({"PulseNarrow", "SineSync", "PulSync", "SoftSquare"})
                      .at(0.7f, 0.2f).amp({0.0f, 0.35f, 0.7f, 0.1f}).filterEnv({0.0f, 0.2f, 0.7f, 0.1f})
                      .filter(0.65f, 0.5f, 0.7f, 1.2f, 1).volume(1.0f).delay(0.1875f, 0.6f, 0.35f, true).done());
    // The last `filter()` argument, 2, selects high-pass. Velocity reaches volume at 0.8, stored
    // as 0.9.
    out.push_back(make("plucks", "Crystal Pick")
                      .timbres({"BellFold", "Plate", "Glass", "Cluster"})
                      .at(0.25f, 0.6f).amp({0.0f, 0.3f, 1.0f, 0.3f})
                      .filter(0.6f, 0.3f, 0.5f, 1.0f, 2).filterEnv({0.0f, 0.3f, 0.6f, 0.2f})
                      .route(0, "off", 0.0f, "velocity", 0.8f, "volume").delay(0.3f, 0.3f, 0.2f).volume(1.0f).done());
    // Resonance 0.7 with drive 1.5, stored as cbrt(3.25 / 8) ≈ 0.741.
    out.push_back(make("plucks", "Muted Funk")
                      .timbres({"SquareSaw", "SynthBasic", "PulseComb", "HollowSquare"})
                      .at(0.2f, 0.45f).amp({0.0f, 0.3f, 0.7f, 0.06f}).filterEnv({0.0f, 0.15f, 0.8f, 0.05f})
                      .filter(0.45f, 0.7f, 0.8f, 1.5f).thick(1.0f, 0.3f, 0.0f, 0).volume(1.0f).done());

    // ---- motion: paths, synced LFOs and orbits that play by themselves ----
    out.push_back(make("motion", "Orbit Arp Pad")
                      .timbres({"SawSync", "SyncFormant", "PulSync", "TriSync", "SineSync", "SyncDown"})
                      .at(0.5f, 0.5f).orbit(0.5f, 0.3f, 0.3f, true)
                      .amp({0.2f, 0.4f, 0.1f, 0.4f}).filter(0.55f, 0.35f, 0.2f)
                      .delay(0.375f, 0.45f, 0.25f, true).volume(0.85f).done());
    // Forty points on a five-lobed figure, so k drops to 0.2 five times per turn. Row 0 reads
    // "path-width" as its source at 0.6, stored as 0.8.
    out.push_back(make("motion", "Star Path")
                      .timbres({"Drawbars", "Cluster", "Glass", "HarmonicWalk"})
                      .at(0.5f, 0.45f).path(40, 0.3f, 0.3f, 5, 0.45f, 0, true)
                      .amp({0.05f, 0.4f, 0.1f, 0.4f}).filter(0.6f, 0.3f, 0.3f)
                      .route(0, "path-width", 0.6f, "off", 0.0f, "filter-frequency")
                      .delay(0.5f, 0.4f, 0.2f, true).volume(0.7f).done());
    // The synced LFO drives two rows, cutoff through the mod wheel and volume directly.
    out.push_back(make("motion", "Wobble Gate")
                      .timbres({"SawFold", "GritSaw", "SawDark", "SawDouble"})
                      .at(0.35f, 0.3f).mono(true, 0.1f)
                      .amp({0.0f, 0.3f, 0.0f, 0.1f}).filter(0.3f, 0.6f, 0.2f, 1.0f)
                      .lfo(0.5f, 0.5f, true).route(0, "lfo", 0.7f, "mod-wheel", 0.5f, "filter-frequency")
                      .route(1, "lfo", 0.4f, "off", 0.0f, "volume").thick(1.0f, 0.25f, 0.2f, 1).done());
    // Eight names, so no slot repeats. The sweep runs from (−0.3, −0.45) to (+0.3, +0.45) around a
    // centred origin, spanning 0.9 of the pad height along Y over 32 points.
    out.push_back(make("motion", "Timbre Scanner")
                      .timbres({"SineFold", "SawFold", "BellFold", "SquareSaw", "Drawbars", "VowelAEIOU", "Gong",
                                "Dust"})
                      .at(0.5f, 0.5f).sweep(32, -0.3f, -0.45f, 0.3f, 0.45f, 0.25f, 1)
                      .amp({0.05f, 0.4f, 0.1f, 0.3f}).filter(0.65f, 0.25f, 0.2f)
                      .delay(0.3f, 0.3f, 0.15f).volume(0.85f).done());
    // Lobes 0 gives k = 1: eight points 45° apart on an ellipse of 0.25·width by 0.2·height. Their
    // third values run 0.5, ≈ 0.854, 1, ≈ 0.854, 0.5, and so on.
    out.push_back(make("motion", "Pulse Sequence")
                      .timbres({"PulseComb", "PulseNarrow", "PWMSweep", "FlangeSquare"})
                      .at(0.4f, 0.3f).path(8, 0.25f, 0.2f, 0, 0.5f, 0, true)
                      .amp({0.0f, 0.3f, 0.2f, 0.2f}).filter(0.45f, 0.5f, 0.4f, 0.5f, 1)
                      .lfo(0.6f, 0.2f, true).route(0, "lfo", 0.5f, "off", 0.0f, "filter-frequency")
                      .delay(0.25f, 0.5f, 0.25f, true).done());
    // Rows 0–2 each take the "off" source; pressure and the mod wheel reach the cutoff, orbit rate
    // and orbit X amount.
    out.push_back(make("motion", "Pressure Bloom")
                      .timbres({"Whisper", "ChoirOoh", "BreathPipe", "OvertoneSinger"})
                      .at(0.3f, 0.35f).orbit(0.3f, 0.15f, 0.2f)
                      .amp({0.3f, 0.4f, 0.05f, 0.4f}).filter(0.35f, 0.4f, 0.3f)
                      .route(0, "off", 0.0f, "pressure", 0.9f, "filter-frequency")
                      .route(1, "off", 0.0f, "pressure", 0.6f, "orbit-rate")
                      .route(2, "off", 0.0f, "mod-wheel", 0.6f, "orbit-x-amount")
                      .delay(0.45f, 0.4f, 0.2f).volume(0.75f).done());
    // The mod envelope drives orbit X through row 1. `orbit()` comes after the routes, which is
    // fine since routes and orbit fields are separate.
    out.push_back(make("motion", "Flutter Keys")
                      .timbres({"Tine", "Marimba", "Glock", "Plate"})
                      .at(0.4f, 0.2f).amp({0.0f, 0.5f, 0.6f, 0.4f})
                      .lfo(0.75f, 0.8f, false, true).modEnv({0.3f, 0.6f, 0.0f, 0.4f})
                      .route(0, "lfo", 0.5f, "off", 0.0f, "volume")
                      .route(1, "mod", 0.4f, "off", 0.0f, "orbit-x-amount")
                      .orbit(0.6f, 0.1f, 0.05f).delay(0.375f, 0.3f, 0.15f, true).done());

    // ---- textures: noise, grit, long tails ----
    out.push_back(make("textures", "Dust Storm")
                      .timbres({"Dust", "Hiss", "NoiseSweep", "GritSaw"})
                      .at(0.5f, 0.3f).orbit(0.2f, 0.3f, 0.3f)
                      .amp({0.4f, 0.5f, 0.0f, 0.6f}).filter(0.75f, 0.5f, 0.3f, 1.0f)
                      .lfo(0.2f, 0.7f, false, false).route(0, "lfo", 0.3f, "off", 0.0f, "filter-frequency")
                      .delay(0.65f, 0.55f, 0.3f).volume(1.0f).done());
    // Crush is lowered to 0.2 with no unison.
    out.push_back(make("textures", "Crushed Bells")
                      .timbres({"Gong", "BellFold", "Plate", "Glock"})
                      .at(0.3f, 0.25f).amp({0.0f, 0.6f, 0.5f, 0.5f})
                      .filter(0.7f, 0.2f, 0.2f).thick(0.2f, 0.2f, 0.0f, 0)
                      .delay(0.5f, 0.5f, 0.3f, true).volume(0.85f).done());
    // Band-pass, mode 1, with Y position routed to cutoff.
    out.push_back(make("textures", "Tuned Wind")
                      .timbres({"TunedNoise", "BreathPipe", "Whisper", "Hiss"})
                      .at(0.2f, 0.2f).orbit(0.1f, 0.2f, 0.15f)
                      .amp({0.5f, 0.5f, 0.0f, 0.6f}).filter(0.5f, 0.7f, 0.2f, 0.3f, 1)
                      .route(0, "position-y", 0.4f, "off", 0.0f, "filter-frequency")
                      .delay(0.8f, 0.6f, 0.35f).volume(0.8f).done());
    // A two-lobed 24-point figure at rate 0.1, with the longest delay time, 0.9.
    out.push_back(make("textures", "Gong Space")
                      .timbres({"Gong", "Cluster", "RingMult", "SpectralTilt"})
                      .at(0.4f, 0.15f).amp({0.0f, 0.7f, 0.3f, 0.8f}).filter(0.55f, 0.25f, 0.3f)
                      .filterEnv({0.0f, 0.7f, 0.4f, 0.6f}).path(24, 0.15f, 0.1f, 2, 0.1f)
                      .delay(0.9f, 0.65f, 0.35f).volume(0.85f).done());
    // Band-pass with an LFO on pitch-5-semitone at 0.4, stored as 0.7.
    out.push_back(make("textures", "Ring Metal")
                      .timbres({"RingMult", "QuelWavMult3c", "BellFold", "SawSync"})
                      .at(0.6f, 0.3f).amp({0.0f, 0.5f, 0.4f, 0.3f}).filter(0.7f, 0.5f, 0.3f, 1.0f, 1)
                      .lfo(0.35f, 0.4f).route(0, "lfo", 0.4f, "off", 0.0f, "pitch-5-semitone")
                      .thick(0.6f, 0.15f, 0.0f, 0).delay(0.3f, 0.4f, 0.2f).volume(0.95f).done());
    // A free-running LFO on pitch-1-semitone with crush 0.35.
    out.push_back(make("textures", "Lo-Fi Tape")
                      .timbres({"SynthBasic", "Drawbars", "SoftSquare", "SineTri"})
                      .at(0.35f, 0.3f).amp({0.05f, 0.4f, 0.1f, 0.35f}).filter(0.4f, 0.15f, 0.1f, 0.6f)
                      .lfo(0.2f, 0.0f, false, false).route(0, "lfo", 0.12f, "off", 0.0f, "pitch-1-semitone")
                      .thick(0.35f, 0.2f, 0.1f, 1).delay(0.45f, 0.45f, 0.25f).done());
    return out;
}

bool checkFactoryPresets(const std::vector<FactoryPreset>& presets, std::string& error)
{
    std::set<std::string> names;
    std::set<std::string> folders;
    // Counts presets that sit in a folder. "Default", with category ".", is left out.
    int inFolders = 0;
    for (const FactoryPreset& p : presets) {
        // Rejects an empty name or a name containing '*'. The first failure sets `error` and stops
        // the check.
        if (p.patch.name.empty() || p.patch.name.find('*') != std::string::npos) {
            error = "bad preset name \"" + p.patch.name + "\"";
            return false;
        }
        // `insert` returns false for a name already seen, so names must be unique across all
        // categories, "Default" included.
        if (!names.insert(p.patch.name).second) {
            error = "two presets named \"" + p.patch.name + "\"";
            return false;
        }
        if (p.category != ".") {
            folders.insert(p.category);
            ++inFolders;
        }
    }
    // The list built above has 45 presets in 7 folders, which passes the 40 and 6 minimums. On
    // success `error` is left as it was.
    if (inFolders < 40 || folders.size() < 6) {
        error = "too few presets (" + std::to_string(inFolders) + ") or folders (" + std::to_string(folders.size()) + ")";
        return false;
    }
    return true;
}
