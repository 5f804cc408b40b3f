// Engine rate globals and their derivation from the granted sample rate and buffer length.
#include "dsp/EngineRates.h"

#include "util/Mutex.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr float kDefaultSR = 44100.0f;
constexpr int kDefaultN = 256;
// 44100 / 256: the reference block rate, so that 44100 Hz with 256 frames gives 2 steps.
constexpr double kReferenceBlocksPerSecond = 172.26563;
// 2^21 / 44100: the recorder holds 47.55 s of audio (2097152 frames at 44100 Hz).
constexpr float kRecorderSeconds = 47.554466f;

AudioFormatChangedHandler g_formatChanged = nullptr;
}  // namespace

int preferredSampleRate = 44100;
int preferredBufferSize = 256;
float SR = kDefaultSR;
float invSR = 1.0f / kDefaultSR;
float tablePhasePerHz = 1024.0f / kDefaultSR;
int N = kDefaultN;
int ControlSteps = 2;
int NStep = kDefaultN / 2;
int recorderFrames = 2097152;

void setAudioFormatChangedHandler(AudioFormatChangedHandler handler) { g_formatChanged = handler; }

bool updateAudioRates(double sampleRate, double ioBufferDuration, Mutex* engineLock)
{
    // A session that reports nothing usable (0, negative, NaN) keeps the current rates:
    // dividing by a zero rate would poison every coefficient of the engine.
    if (!(sampleRate > 0.0) || !(ioBufferDuration > 0.0) || !std::isfinite(sampleRate * ioBufferDuration))
        return false;
    const float newSR = static_cast<float>(sampleRate);
    const double framesExact = sampleRate * ioBufferDuration + 0.5;
    if (!(framesExact >= 1.0) || framesExact > 1.0e7)
        return false;
    const int newN = static_cast<int>(framesExact);
    if (newSR == SR && newN == N)
        return false;

    int steps = 2 * static_cast<int>(newN * (kReferenceBlocksPerSecond / newSR) + 0.5);
    if (steps < 1)
        steps = 1;
    const int q = newN / steps;
    int controlSteps = steps;
    int nStep = q;
    if (q < 128) {
        controlSteps = newN / 128;
        nStep = 128;
    }
    if (nStep > kMaxBlockFrames)  // only for rates far above 1 MHz
        nStep = kMaxBlockFrames;
    // Single precision on purpose: 48000 Hz gives 2282615 frames.
    const int frames = static_cast<int>(newSR * kRecorderSeconds + 0.5f);

    if (engineLock)
        engineLock->lock();
    SR = newSR;
    tablePhasePerHz = 1024.0f / SR;
    N = newN;
    ControlSteps = controlSteps;
    NStep = nStep;
    invSR = 1.0f / SR;
    recorderFrames = frames;
    if (engineLock)
        engineLock->unlock();

    std::printf("SR=%f N=%d ControlSteps=%d NStep=%d\n", SR, N, ControlSteps, NStep);
    if (g_formatChanged)
        g_formatChanged();
    return true;
}

void resetAudioRatesToDefaults()
{
    preferredSampleRate = 44100;
    preferredBufferSize = 256;
    SR = kDefaultSR;
    invSR = 1.0f / kDefaultSR;
    tablePhasePerHz = 1024.0f / kDefaultSR;
    N = kDefaultN;
    ControlSteps = 2;
    NStep = kDefaultN / 2;
    recorderFrames = 2097152;
}
