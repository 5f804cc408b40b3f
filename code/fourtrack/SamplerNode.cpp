// SamplerNode: the clip player.
#include "fourtrack/SamplerNode.h"

#include "fourtrack/MappedWav.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

// Opens one clip's WAV mapping and plays a frame range of it: the constructor maps the file and
// sets the range, readFrames serves audio runs, and peakAt samples the range for the waveform
// picture. A player that opened its file owns the sound and frees it in clear. copyFrom readers
// share the source's sound and mapping but never free them.
SamplerNode::SamplerNode(Clip* owner, const std::string& folder, const std::string& fileName, int start, int end)
    : _fileName(fileName), _owner(owner)
{
    if (_fileName.empty())
        return;
    const std::string path = folder + _fileName;
    MappedWav::OpenResult result;
    std::string error;
    MappedWav* wav = MappedWav::open(path, &result, &error);
    if (!wav) {
        if (result == MappedWav::kMissing)
            std::printf("SamplerNode: file not found: %s\n", path.c_str());
        else if (!error.empty())
            std::printf("SamplerNode: %s\n", error.c_str());
        return;
    }
    _sound = new SamplerSound{wav, wav->frameCount()};
    _mapping = wav;
    _ownsSound = true;
    // Any negative bound selects the whole file; otherwise the bounds are kept as given.
    if (start < 0 || end < 0) {
        startFrame = 0;
        endFrame = _sound->frameCount;
        position = 0;
    } else {
        startFrame = start;
        endFrame = end;
        position = start;
    }
}

SamplerNode::~SamplerNode() { clear(); }

void SamplerNode::clear()
{
    if (_ownsSound && _sound) {
        MappedWav::release(_sound->mapping);
        delete _sound;
    }
    _sound = nullptr;
    _mapping = nullptr;
    _ownsSound = false;
    _owner = nullptr;
    startFrame = endFrame = position = 0;
}

void SamplerNode::copyFrom(const SamplerNode& other)
{
    // A non-owning reader is just overwritten; an owning one first gives its sound back.
    if (_ownsSound)
        clear();
    startFrame = other.startFrame;
    endFrame = other.endFrame;
    position = other.position;
    _sound = other._sound;
    _mapping = other._mapping;
    _owner = other._owner;
    _ownsSound = false;
}

void SamplerNode::setRange(int start, int end)
{
    if (!_sound)
        return;
    startFrame = start;
    endFrame = end;
}

void SamplerNode::seek(double fraction)
{
    if (!_sound)
        return;
    // Range 1000..5000 with fraction 0.25 gives 1000 + 4000 x 0.25 = 2000.
    position = int(double(endFrame - startFrame) * fraction + double(startFrame));
}

void SamplerNode::readFrames(int frames, float* left, float* right)
{
    int k = 0;
    while (k < frames) {
        // Frames past the fade-in and before the fade-out have gain 1: read as they are.
        int64_t plain = 0;
        // A plain run needs position more than 256 frames past startFrame and before endFrame -
        // 256. It is capped by the mapping's plainFrames count from position, so range 0..10000 at
        // 300 allows at most 9444 frames. Fade frames go one at a time through readFrame, as do
        // frames from endFrame on, which give zeros and hold position.
        if (_mapping && position - startFrame > 256 && position < endFrame - 256)
            plain = std::min<int64_t>(int64_t(endFrame - 256) - position, _mapping->plainFrames(position));
        if (plain > 0) {
            const int n = int(std::min<int64_t>(plain, frames - k));
            _mapping->plainFrames(position, n, left + k, right + k);
            position += n;
            k += n;
        } else {
            readFrame(position, left[k], right[k]);
            ++k;
        }
    }
}

float SamplerNode::peakAt(int i, int n) const
{
    if (!_sound)
        return 0.0f;
    // Range 0..48000 with n = 100 gives step 480, so column 10 reads frame 4800; n of 0 makes
    // every column read startFrame.
    const int step = n > 0 ? (endFrame - startFrame) / n : 0;
    float l, r;
    _sound->mapping->frameAt(int64_t(startFrame) + int64_t(i) * step, l, r);
    return (l < 0 ? -l : l) * 0.5f + (r < 0 ? -r : r) * 0.5f;
}
