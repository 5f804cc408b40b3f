// Audio session: what the engine asks of the audio device (rate, buffer length) and what it
// is granted. The real device backs it in the platform layer; HeadlessAudioSession grants
// whatever is asked (or what a test sets) for runs without a sound card.
#pragma once

#include "dsp/EngineRates.h"

class AudioSession {
public:
    virtual ~AudioSession() = default;

    // Requests; the device may grant something else.
    virtual void setPreferredSampleRate(double hz) = 0;
    virtual void setPreferredIoBufferDuration(double seconds) = 0;
    virtual bool setActive(bool active) = 0;

    // What is granted now.
    virtual double sampleRate() const = 0;
    virtual double ioBufferDuration() const = 0;
};

class HeadlessAudioSession : public AudioSession {
public:
    void setPreferredSampleRate(double hz) override { _sampleRate = hz; }
    void setPreferredIoBufferDuration(double seconds) override { _ioBufferDuration = seconds; }
    bool setActive(bool active) override
    {
        _active = active;
        return true;
    }
    double sampleRate() const override { return _sampleRate; }
    double ioBufferDuration() const override { return _ioBufferDuration; }
    bool active() const { return _active; }

    // Grants a rate and a buffer length in frames (as a device would after negotiation).
    void grant(double hz, int frames)
    {
        _sampleRate = hz;
        _ioBufferDuration = hz > 0.0 ? frames / hz : 0.0;
    }

private:
    double _sampleRate = 44100.0;
    double _ioBufferDuration = 256.0 / 44100.0;
    bool _active = false;
};

// Recomputes the engine rates from the session's granted rate and buffer duration
// (see updateAudioRates in dsp/EngineRates.h).
inline bool updateAudioRates(const AudioSession& session, Mutex* engineLock = nullptr)
{
    return updateAudioRates(session.sampleRate(), session.ioBufferDuration(), engineLock);
}
