// Audio render entry and the oscilloscope tap.
#include "dsp/AudioRender.h"

#include "dsp/EngineRates.h"

#include <algorithm>
#include <cstring>

std::atomic<float> scopeSamples[kScopeSamples];

namespace {
// About one left sample every 8.4 frames reaches the scope ring.
constexpr float kScopeTapStep = 0.11952f;

// While this is null, renderPass fills each block with zeros, so the device gets silence.
BlockRenderFunction g_renderBlock = nullptr;
void* g_renderContext = nullptr;
// Holds one pass of at most kMaxBlockFrames interleaved stereo frames, which is why
// audioRenderProc caps each pass at that size.
float g_renderBuffer[2 * kMaxBlockFrames];
float g_scopeTapPhase = 0.0f;
std::atomic<int> g_scopeIndex{0};

void renderPass(int frames)
{
    // An NStep below 1 is taken as 1 so the loop always advances; with NStep 128, a 300-frame pass
    // renders blocks of 128, 128 and 44.
    const int step = std::max(1, NStep);
    int done = 0;
    while (done < frames) {
        const int count = std::min(step, frames - done);
        float* block = g_renderBuffer + 2 * done;
        if (g_renderBlock)
            g_renderBlock(g_renderContext, block, count);
        else
            std::memset(block, 0, sizeof(float) * 2 * count);
        done += count;
    }
}
}  // namespace

void setBlockRenderFunction(BlockRenderFunction function, void* context)
{
    g_renderBlock = function;
    g_renderContext = context;
}

void pushScopeSample(float sample)
{
    const int index = g_scopeIndex.load(std::memory_order_relaxed);
    scopeSamples[index].store(sample, std::memory_order_relaxed);
    // The write position wraps from 127 back to 0, overwriting the oldest sample.
    g_scopeIndex.store(index == kScopeSamples - 1 ? 0 : index + 1, std::memory_order_relaxed);
}

int audioRenderProc(int frames, float* output)
{
    // Requests beyond the render buffer are rendered in several passes.
    while (frames > 0) {
        const int pass = std::min(frames, kMaxBlockFrames);
        renderPass(pass);
        for (int i = 0; i < pass; ++i) {
            // The phase carries over between passes and calls; after a reset the first tap is
            // frame 9 (phase 9 × 0.11952 = 1.076), and the next comes after 8 or 9 more frames.
            if (g_scopeTapPhase > 1.0f) {
                g_scopeTapPhase -= 1.0f;
                // Only the left channel (even index) is tapped.
                pushScopeSample(g_renderBuffer[2 * i]);
            }
            g_scopeTapPhase += kScopeTapStep;
        }
        // The tap reads the buffer before the copy, and output then moves on by 2 × pass floats.
        std::memcpy(output, g_renderBuffer, sizeof(float) * 2 * pass);
        output += 2 * pass;
        frames -= pass;
    }
    return 0;
}

void resetAudioRenderState()
{
    for (auto& s : scopeSamples)
        s.store(0.0f, std::memory_order_relaxed);
    g_scopeIndex.store(0, std::memory_order_relaxed);
    g_scopeTapPhase = 0.0f;
}
