// The voices' frame loop: up to four voices rendered side by side over a run of frames, at
// the widest vectors the machine offers (chosen at load time), and the one-frame entries built
// on it.
#include "dsp/Voice.h"

// Wide vectors only pass between always-inlined helpers, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "dsp/EngineRates.h"
#include "dsp/TimbreTable.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define TESSARO_WIDE_VOICES 1
#include <immintrin.h>
#else
#define TESSARO_WIDE_VOICES 0
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The wide variants are compiled for machines with fused multiply-add; contracting a x b + c
// there would make their samples differ from the baseline build's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
typedef std::uint32_t U4 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));
using Layout = TimbreTableLayout;

// Crossfade weights between neighbouring slots or frames: a raised cosine from 0 to just
// below 1, each value twice (1024 entries over 512 steps).
struct CrossfadeTable {
    float weight[1024];
    CrossfadeTable()
    {
        for (int i = 0; i < 1024; ++i)
            weight[i] = 0.5f * (1.0f - std::cos(2.0f * static_cast<float>(M_PI) * static_cast<float>(i / 2) / 1023.0f));
    }
};
const CrossfadeTable kCrossfade;

constexpr float kSqrt2 = 1.4142135f;
constexpr float kSlotTop = static_cast<float>((Layout::kSlots - 1) * 1024);
constexpr float kFrameTop = static_cast<float>((Layout::kFrames - 1) * 1024);
constexpr float kFeedbackScale = 0.19036899f * 10.0f;

// The pitch-noise generator's multiplier to the powers 0..4: voice k of a frame draws the seed
// times the (k + 1)th power, and the frame moves the seed on by the power of the voice count.
constexpr std::uint32_t kNoisePowers[5] = {1u, 16807u, 16807u * 16807u, 16807u * 16807u * 16807u,
                                           16807u * 16807u * 16807u * 16807u};

// Two neighbouring int16 samples from one 32-bit read: p in the low half, p + 1 in the high.
inline std::int32_t readPair(const std::int16_t* at)
{
    std::int32_t pair;
    __builtin_memcpy(&pair, at, sizeof pair);
    return pair;
}

// A read position (1/1024 of a slot or frame) held inside the table; NaN lands on 0.
inline float clampPosition(float position, float top)
{
    return position > 0.0f ? (position > top ? top : position) : 0.0f;
}

// Mixes the four rows around a still read position into one row per band level, unless they
// are mixed already from the same table, samples and position. Rounded to the nearest sample
// value, this is what the four-row read gives there within half a step of the 16-bit samples.
// Audio thread, once when a position comes to rest: about 4 x 8200 samples.
void refreshMixedRows(Voice& voice, const std::int16_t* table, float slotPosition, float framePosition,
                      std::uint32_t generation)
{
    Voice::MixedRows& mixed = voice.runMixed;
    if (mixed.table == table && mixed.generation == generation && mixed.slotPosition == slotPosition &&
        mixed.framePosition == framePosition)
        return;
    const int slotFixed = static_cast<int>(slotPosition);
    const int frameFixed = static_cast<int>(framePosition);
    const float wS = kCrossfade.weight[slotFixed & 1023];
    const float wF = kCrossfade.weight[frameFixed & 1023];
    const int s = slotFixed >> 10;
    const int r = frameFixed >> 10;
    const int s1 = s + 1 < Layout::kSlots ? s + 1 : Layout::kSlots - 1;
    const int r1 = r + 1 < Layout::kFrames ? r + 1 : Layout::kFrames - 1;
    // Four samples at a time; rounded to the nearest (even) integer by the add and subtract
    // of 1.5 x 2^23, exact for these magnitudes.
    typedef std::int16_t S4 __attribute__((vector_size(8)));
    constexpr float kRound = 12582912.0f;
    auto mix = [&](auto a, auto b, auto c, auto d) {
        const auto ac = a + (c - a) * wF;
        const auto bd = b + (d - b) * wF;
        auto x = (ac + (bd - ac) * wS + kRound) - kRound;
        x = x < -32768.0f ? x - x - 32768.0f : (x > 32767.0f ? x - x + 32767.0f : x);
        return x;
    };
    for (int level = 0; level < Layout::kLevels; ++level) {
        const std::int16_t* at = table + level * Layout::kLevelSize;
        const std::int16_t* a = at + (s * Layout::kFrames + r) * Layout::kRowLength;
        const std::int16_t* b = at + (s1 * Layout::kFrames + r) * Layout::kRowLength;
        const std::int16_t* c = at + (s * Layout::kFrames + r1) * Layout::kRowLength;
        const std::int16_t* d = at + (s1 * Layout::kFrames + r1) * Layout::kRowLength;
        std::int16_t* out = mixed.samples[level];
        auto load = [](const std::int16_t* from) {
            S4 x;
            __builtin_memcpy(&x, from, sizeof x);
            return __builtin_convertvector(x, F4);
        };
        int i = 0;
        for (; i + 4 <= Layout::kRowLength; i += 4) {
            const F4 x = mix(load(a + i), load(b + i), load(c + i), load(d + i));
            const S4 rounded = __builtin_convertvector(__builtin_convertvector(x, I4), S4);
            __builtin_memcpy(out + i, &rounded, sizeof rounded);
        }
        for (; i < Layout::kRowLength; ++i) {
            const float x = mix(static_cast<float>(a[i]), static_cast<float>(b[i]), static_cast<float>(c[i]),
                                static_cast<float>(d[i]));
            out[i] = static_cast<std::int16_t>(x);
        }
    }
    mixed.table = table;
    mixed.generation = generation;
    mixed.slotPosition = slotPosition;
    mixed.framePosition = framePosition;
}

// Lays the four rows around slot s and frame r side by side for every band level, unless they
// are laid out already from the same table, samples and rows. Audio thread, once when a moving
// position enters a new pair of slots or frames: 8 x 1024 entries of 16 bytes.
void refreshCornerRows(Voice& voice, const std::int16_t* table, int s, int r, std::uint32_t generation)
{
    Voice::CornerRows& corners = voice.runCorners;
    if (corners.table == table && corners.generation == generation && corners.slot == s && corners.frame == r)
        return;
    const int s1 = s + 1 < Layout::kSlots ? s + 1 : Layout::kSlots - 1;
    const int r1 = r + 1 < Layout::kFrames ? r + 1 : Layout::kFrames - 1;
    for (int level = 0; level < Layout::kLevels; ++level) {
        const std::int16_t* at = table + level * Layout::kLevelSize;
        const std::int16_t* rows[4] = {at + (s * Layout::kFrames + r) * Layout::kRowLength,
                                       at + (s * Layout::kFrames + r1) * Layout::kRowLength,
                                       at + (s1 * Layout::kFrames + r) * Layout::kRowLength,
                                       at + (s1 * Layout::kFrames + r1) * Layout::kRowLength};
        for (int p = 0; p < 1024; ++p) {
            std::int16_t* entry = corners.samples[level][p];
            for (int k = 0; k < 4; ++k) {
                entry[2 * k] = rows[k][p];
                entry[2 * k + 1] = rows[k][p + 1];
            }
        }
    }
    corners.table = table;
    corners.generation = generation;
    corners.slot = s;
    corners.frame = r;
}

#define VOICE_RUN_INLINE __attribute__((always_inline)) inline

namespace width4 {
#define VOICE_RUN_W 4
#include "dsp/VoiceRunKernel.inc"
#undef VOICE_RUN_W
}  // namespace width4

#if TESSARO_WIDE_VOICES
#pragma GCC push_options
#pragma GCC target("avx2")
namespace width8 {
#define VOICE_RUN_W 8
#include "dsp/VoiceRunKernel.inc"
#undef VOICE_RUN_W
}  // namespace width8
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
namespace width16 {
#define VOICE_RUN_W 16
#include "dsp/VoiceRunKernel.inc"
#undef VOICE_RUN_W
}  // namespace width16
#pragma GCC pop_options
#endif

// Voices per vector the machine can take: four voices of four lanes in 512 bits, two in 256,
// one in 128.
int widestPack()
{
#if TESSARO_WIDE_VOICES
    __builtin_cpu_init();  // this runs before main
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        return 4;
    if (__builtin_cpu_supports("avx2"))
        return 2;
#endif
    return 1;
}

const int kWidestPack = widestPack();
int gPackWidth = kWidestPack;

}  // namespace

int Voice::packWidth()
{
    return gPackWidth;
}

int Voice::widestPackWidth()
{
    return kWidestPack;
}

void Voice::setPackWidth(int voicesPerPack)
{
    const int width = voicesPerPack >= 4 ? 4 : (voicesPerPack >= 2 ? 2 : 1);
    gPackWidth = width < kWidestPack ? width : kWidestPack;
}

int Voice::renderRun(Voice* const* voices, int count, const VoiceControlFrame* controls, int controlStride,
                     std::uint32_t* noiseSeed, float* left, float* right, int frames)
{
#if TESSARO_WIDE_VOICES
    if (gPackWidth == 4)
        return width16::run(voices, count, controls, controlStride, noiseSeed, left, right, frames);
    if (gPackWidth == 2)
        return width8::run(voices, count, controls, controlStride, noiseSeed, left, right, frames);
#endif
    return width4::run(voices, count, controls, controlStride, noiseSeed, left, right, frames);
}

void Voice::renderFrame(Voice* const* voices, const VoiceControls* controls, int count)
{
    Voice* run[kMaxPack];
    VoiceControlFrame runControls;
    int n = 0;
    for (int i = 0; i < count && i < kMaxPack; ++i) {
        Voice& v = *voices[i];
        // A restart fade plays the old note's last frames; the new note waits.
        if (static_cast<unsigned>(v.fadePosition) < static_cast<unsigned>(v.fadeLength)) {
            v.lastLeft = v.fadeLeft[v.fadePosition];
            v.lastRight = v.fadeRight[v.fadePosition];
            ++v.fadePosition;
            continue;
        }
        runControls.set(n, controls[i]);
        run[n++] = &v;
    }
    if (n == 0 || renderRun(run, n, &runControls, 0, nullptr, nullptr, nullptr, 1) > 0)
        return;
    // Voices reading different tables: one at a time.
    for (int k = 0; k < n; ++k) {
        VoiceControlFrame alone;
        alone.set(0, runControls.column(k));
        renderRun(&run[k], 1, &alone, 0, nullptr, nullptr, nullptr, 1);
    }
}
