// The shared pictures of plain views.
#include "ui/ViewPictureCache.h"

#include "gfx/Image.h"
#include "gfx/Point.h"

Image* ViewPictureCache::acquire(const PlainPicture& key)
{
    Entry* found = nullptr;
    for (Entry& e : _entries) {
        if (e.key == key) {
            found = &e;
            break;
        }
    }
    if (!found) {
        auto* picture = new Image(key.imageW, key.imageH);
        if (picture->beginRender(true)) {
            picture->setFillColor(key.r, key.g, key.b, key.alpha);
            picture->fillRoundedRect(Point{key.x, key.y}, key.w, key.h, key.radius);
            picture->endRender();
        }
        _entries.push_back(Entry{key, picture, 0});
        found = &_entries.back();
    }
    ++found->users;
    const Image& p = *found->picture;
    return new Image(p.texture(), false, p.width(), p.height(), p.u(), p.v(), p.du(), p.dv());
}

void ViewPictureCache::release(Image* image)
{
    if (!image)
        return;
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->picture->texture() != image->texture())
            continue;
        if (--it->users == 0) {
            delete it->picture;
            _entries.erase(it);
        }
        break;
    }
    delete image;
}

void ViewPictureCache::forgetContext()
{
    for (Entry& e : _entries)
        _retired.push_back(e.picture);
    _entries.clear();
}

ViewPictureCache& viewPictureCache()
{
    // Never destroyed: views may give their pictures back during exit.
    static ViewPictureCache* cache = new ViewPictureCache;
    return *cache;
}
