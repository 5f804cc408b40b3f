// AutoRelease: base of every interface object; deletion is deferred to one sweep per frame.
//
// Every object registers itself at construction with a live count of 1. Nothing in the app lowers
// the count today: views taken out of the tree stay allocated and can be attached again. An object
// whose count is set to 0 is deleted by the next `AutoRelease::sweep`; before that, whoever releases
// it must drop every other pointer to it (name cache, touch slots, focus, popup, overlays, engine
// binding). Objects are meant to be heap objects deleted only by the sweep; one destroyed otherwise
// leaves the registry on its own.
#pragma once

#include <cstddef>

class Mutex;

class AutoRelease {
public:
    AutoRelease();
    virtual ~AutoRelease();

    AutoRelease(const AutoRelease&) = delete;
    AutoRelease& operator=(const AutoRelease&) = delete;

    // Main thread only, once per frame after the tree is drawn. Deletes, in creation order, every
    // registered object whose live count is 0, holding engineLock (the engine's event Mutex) while
    // deleting so that no audio block reads a widget meanwhile; logs "heap: free'd N obj(s)" to the
    // console first. With nothing to free it neither logs nor takes the lock. Returns the number freed.
    static int sweep(Mutex& engineLock);

    // Number of objects in the registry (objects created and not yet swept).
    static std::size_t registeredCount();

    // 1 after construction; the next sweep deletes the object once it is 0.
    int _liveCount = 1;

private:
    bool _registered = true; // false once the sweep has taken the entry out
};
