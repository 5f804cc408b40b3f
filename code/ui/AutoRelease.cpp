// AutoRelease: the registry of interface objects and the per-frame sweep that deletes released ones.
#include "ui/AutoRelease.h"

#include <algorithm>
#include <vector>

#include "ui/Console.h"
#include "util/Mutex.h"
#include "util/StringUtil.h"

namespace {

// Oldest first. Main thread only (every AutoRelease is created and swept there), so no lock.
std::vector<AutoRelease*>& registry()
{
    static std::vector<AutoRelease*> objects;
    return objects;
}

} // namespace

AutoRelease::AutoRelease()
{
    registry().push_back(this);
}

// The sweep removes the entry before it deletes. An object destroyed any other way (a view that is a
// member of another object, a view on a test's stack) takes its entry out here, so the registry never
// holds a dangling pointer for the next sweep to read.
AutoRelease::~AutoRelease()
{
    if (!_registered)
        return;
    std::vector<AutoRelease*>& objects = registry();
    auto entry = std::find(objects.begin(), objects.end(), this);
    if (entry != objects.end())
        objects.erase(entry);
}

std::size_t AutoRelease::registeredCount()
{
    return registry().size();
}

int AutoRelease::sweep(Mutex& engineLock)
{
    std::vector<AutoRelease*>& objects = registry();
    std::vector<AutoRelease*> released;
    for (AutoRelease* object : objects) {
        if (object->_liveCount == 0)
            released.push_back(object);
    }
    if (released.empty())
        return 0;

    const std::string message = formatString("heap: free'd %d obj(s)", int(released.size()));
    if (mainConsole)
        mainConsole->log(message);

    engineLock.lock();
    for (AutoRelease* object : released) {
        auto entry = std::find(objects.begin(), objects.end(), object);
        if (entry != objects.end())
            objects.erase(entry);
        object->_registered = false;
        delete object;
    }
    engineLock.unlock();
    return int(released.size());
}
