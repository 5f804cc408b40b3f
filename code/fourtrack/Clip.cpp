// Clip: a stretch of sound on a track.
#include "fourtrack/Clip.h"

#include "fourtrack/SamplerNode.h"

std::atomic<unsigned> clipGeometryEdits{0};

Clip::Clip(const std::string& folder, const std::string& name, float startBars, float lengthBars, int startFrame,
           int endFrame)
    : View(ViewRect{})
{
    _name = name;
    _spare.x = startBars;
    _spare.w = lengthBars;
    if (!name.empty())
        _player = std::make_unique<SamplerNode>(this, folder, name, startFrame, endFrame);
}

Clip::~Clip() = default;

void Clip::releasePlayer() { _player.reset(); }
