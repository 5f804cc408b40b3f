// Clip: a stretch of sound on a track.
#include "fourtrack/Clip.h"

#include "fourtrack/SamplerNode.h"

std::atomic<unsigned> clipGeometryEdits{0};

Clip::Clip(const std::string& folder, const std::string& name, float startBars, float lengthBars, int startFrame,
           int endFrame)
    : View(ViewRect{}), _folder(folder)
{
    _name = name;
    _spare.x = startBars;
    _spare.w = lengthBars;
    // The block: hue 0.3 at alpha 0.7; a touch outside the track's lane never reaches it.
    _color = clipHueColour(hue);
    setAlpha(0.7f);
    _touchClippedByParent = true;
    if (!name.empty())
        _player = std::make_unique<SamplerNode>(this, folder, name + ".wav", startFrame, endFrame);
}

Clip::~Clip() = default;

bool Clip::hasSound() const { return _player && _player->hasSound(); }

void Clip::releasePlayer() { _player.reset(); }
