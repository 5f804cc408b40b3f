// The shared pictures of plain views.
#include "ui/ViewPictureCache.h"

#include "gfx/Image.h"
#include "gfx/Point.h"

// Searches the entries for an exactly equal key; on a miss it adds a blank canvas with no users
// and unpainted. Either way the user count goes up and the caller gets a new Image over the same
// texture region. View::load calls this before dropping its old image, so a same-key repaint never
// lets the count reach zero in between.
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
        _entries.push_back(Entry{key, new Image(key.imageW, key.imageH), 0, false});
        found = &_entries.back();
    }
    ++found->users;
    const Image& p = *found->picture;
    return new Image(p.texture(), false, p.width(), p.height(), p.u(), p.v(), p.du(), p.dv());
}

void ViewPictureCache::paint(const Image* image)
{
    if (!image)
        return;
    // The entry is found by texture, not by key: every image handed out shares its entry's
    // texture.
    for (Entry& e : _entries) {
        if (e.picture->texture() != image->texture())
            continue;
        // Marked painted whichever way beginRender goes, so any later call for that texture
        // returns without painting.
        if (!e.painted && e.picture->beginRender(true)) {
            e.picture->setFillColor(e.key.r, e.key.g, e.key.b, e.key.alpha);
            e.picture->fillRoundedRect(Point{e.key.x, e.key.y}, e.key.w, e.key.h, e.key.radius);
            e.picture->endRender();
        }
        e.painted = true;
        return;
    }
}

void ViewPictureCache::release(Image* image)
{
    if (!image)
        return;
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->picture->texture() != image->texture())
            continue;
        // The last user's release deletes the shared picture and erases its entry; the caller's
        // image is deleted in every case.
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
    // The pictures move to _retired and are not deleted. Later acquires start new entries, and a
    // release that matches no entry only deletes its image.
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
