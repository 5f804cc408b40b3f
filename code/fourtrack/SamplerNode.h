// SamplerNode: the clip player. Plays a frame range of one mapped clip file, one stereo
// frame at a time, with cubic fades over the range's first and last 256 frames; seeks by a
// fraction of the range; gives the column values of the clip's waveform picture.
//
// Ownership: a clip's player owns its SamplerSound (and one reference to the file's
// mapping). A track's crossfade reader is a player that copies another's plain fields and
// owns nothing; it must be emptied before the player it copied goes.
//
// Threads: construction, setRange, peakAt and destruction on the main thread (range changes
// under the engine lock); nextFrame, seek and copyFrom on the audio thread. None allocates
// after construction.
#pragma once

#include "fourtrack/MappedWav.h"

#include <string>

class Clip;

struct SamplerSound {
    MappedWav* mapping = nullptr;
    int frameCount = 0;
};

class SamplerNode {
public:
    // An empty player (the crossfade reader), silent until it copies another.
    SamplerNode() = default;
    // Opens folder + fileName (fileName starts with "/" and ends in ".wav"). With a
    // negative start or end the range is the whole file. A missing file prints
    // "SamplerNode: file not found: %s"; a file not taken stays silent without a message.
    SamplerNode(Clip* owner, const std::string& folder, const std::string& fileName, int start, int end);
    ~SamplerNode();
    SamplerNode(const SamplerNode&) = delete;
    SamplerNode& operator=(const SamplerNode&) = delete;

    // Copies range, position, sound and owner (no name, nothing owned). Audio thread.
    void copyFrom(const SamplerNode& other);
    // Silent again, owning nothing.
    void clear();

    int length() const { return _sound ? endFrame - startFrame : 0; }
    void setRange(int start, int end);
    // position = int((end - start) x fraction + start), in double, truncated.
    void seek(double fraction);
    // The frame at position with the edge fades, then position + 1; (0, 0) from endFrame on.
    void nextFrame(float& left, float& right) { readFrame(position, left, right); }
    // nextFrame with the read position held by the caller (a run of frames keeps it local).
    void readFrame(int& pos, float& left, float& right) const
    {
        left = right = 0.0f;
        if (!_mapping || pos >= endFrame)
            return;
        const int d = pos - startFrame;
        float g = 1.0f;
        if (d <= 256) {
            const float x = float(d < 0 ? 0 : d) * (1.0f / 256.0f);  // before the range start (a trim): silent
            g = x * x * x;
        } else if (pos >= endFrame - 256) {
            const float x = 1.0f - float(pos - (endFrame - 256)) * (1.0f / 256.0f);
            g = x * x * x;
        }
        float l, r;
        _mapping->frameAt(pos, l, r);
        ++pos;
        if (pos < endFrame) {
            left = l * g;
            right = r * g;
        }
    }
    // `frames` frames of nextFrame into left and right, the plain middle of the range (no
    // fade, whole frames of the file) read straight from the mapping.
    void readFrames(int frames, float* left, float* right);
    // Waveform value 0..1 of column i of n.
    float peakAt(int i, int n) const;

    bool hasSound() const { return _sound != nullptr; }
    const SamplerSound* sound() const { return _sound; }
    Clip* owner() const { return _owner; }
    const std::string& fileName() const { return _fileName; }

    int startFrame = 0;
    int endFrame = 0;
    int position = 0;

private:
    std::string _fileName;
    SamplerSound* _sound = nullptr;
    const MappedWav* _mapping = nullptr;  // _sound's mapping, read once per frame
    Clip* _owner = nullptr;
    bool _ownsSound = false;
};
