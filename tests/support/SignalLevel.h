// Test helper: the level of a run of samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

// Root mean square of samples [from, to) (to is clamped to the end); 0 for an empty run.
inline double rmsOf(const std::vector<float>& x, std::size_t from = 0,
                    std::size_t to = std::numeric_limits<std::size_t>::max())
{
    to = std::min(to, x.size());
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}
