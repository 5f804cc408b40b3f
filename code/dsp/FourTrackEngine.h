// What the engine's block calls of the four-track recorder (which lives outside the engine):
// the gains once per block, the playback and mix over runs of frames, and the values the
// block reads. Audio thread, inside the engine lock.
#pragma once

class FourTrackEngine {
public:
    virtual ~FourTrackEngine() = default;
    // Once per block, before the frames.
    virtual void updateTrackGains() = 0;
    // Up to `frames` frames (interleaved stereo): in holds the recorder's output frames; out
    // receives the four-track frames multiplied by the four-track's playback level (what the
    // engine adds to its output). Returns the frames rendered, at least 1: fewer than asked
    // where the frames may change what the caller does after each frame (while a mix-down
    // renders, whose end stops the transport and the count-in, one frame per call), so the
    // caller finishes them (the record test, the count-in) before asking for more. The same
    // samples as rendering the frames one call at a time.
    virtual int processBlock(float* out, const float* in, int frames) = 0;
    // True while the transport records (the frames then go to the clip recorder).
    virtual bool recordingTransport() const = 0;
    // Record the mix ("Record All") rather than the synth alone.
    virtual bool recordsAll() const = 0;
    // After the frame loop: the frames recorded in this block (interleaved stereo), from the
    // take's first frame on. Only called with frames > 0.
    virtual void recordBlock(const float* samples, int frames) = 0;
};
