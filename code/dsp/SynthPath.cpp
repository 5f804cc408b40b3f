// Synth: the recorded XY path's edit operations (main thread; the audio thread reads the
// points and the count as relaxed atomics without a lock).
#include "dsp/Synth.h"

#include <algorithm>

bool Synth::appendPathPoint(float x, float y, float z)
{
    const int n = pathSize();
    if (n >= kMaxPathPoints)
        return false;
    path[n].set(x, y, z);
    pathCount.store(n + 1, std::memory_order_release);
    return true;
}

void Synth::removePathPoint(int index)
{
    const int n = pathSize();
    if (index < 0 || index >= n)
        return;
    // Lower the count before moving the rest down: a block that reads the path meanwhile
    // sees a shorter path, never a point beyond the count.
    pathCount.store(n - 1, std::memory_order_release);
    for (int i = index; i < n - 1; ++i) {
        path[i].set(path[i + 1].x.load(std::memory_order_relaxed), path[i + 1].y.load(std::memory_order_relaxed),
                    path[i + 1].z.load(std::memory_order_relaxed));
    }
}

void Synth::clearPath()
{
    pathCount.store(0, std::memory_order_release);
    path[0].set(0.0f, 0.0f, 0.0f);
}

int Synth::pathSize() const
{
    return std::clamp(pathCount.load(std::memory_order_acquire), 0, kMaxPathPoints);
}
