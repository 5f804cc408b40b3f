// What the engine's block calls of the four-track recorder (which lives outside the engine):
// the gains once per block, one frame of playback and mix per frame, and the values the
// block reads. Audio thread, inside the engine lock.
#pragma once

class FourTrackEngine {
public:
    virtual ~FourTrackEngine() = default;
    // Once per block, before the frames.
    virtual void updateTrackGains() = 0;
    // One frame: in is the recorder's output frame; out receives the four-track frame
    // multiplied by the four-track's playback level (what the engine adds to its output).
    virtual void processFrame(float out[2], const float in[2]) = 0;
    // True while the transport records (the frames then go to the clip recorder).
    virtual bool recordingTransport() const = 0;
    // Record the mix ("Record All") rather than the synth alone.
    virtual bool recordsAll() const = 0;
    // After the frame loop: the frames recorded in this block (interleaved stereo), from the
    // take's first frame on. Only called with frames > 0.
    virtual void recordBlock(const float* samples, int frames) = 0;
};
