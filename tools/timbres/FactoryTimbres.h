// The factory timbres: each a designed journey of 16 single cycles that the XY pad
// sweeps through, grouped in categories (folder names of the documents' "categories").
#pragma once

#include "TimbreSynthesis.h"

#include <string>
#include <vector>

namespace timbregen {

struct FactoryTimbre {
    std::string category;
    std::string name;
    std::string description;
    // Cycle for frame 0..15 at journey position t = frame / 15; finished by finishCycle.
    std::function<Cycle(int frame, double t)> make;
};

const std::vector<FactoryTimbre>& factoryTimbres();

// The 16 finished frames of a timbre, 16 x 1024 samples (clean, levelled).
std::vector<float> renderTimbre(const FactoryTimbre& timbre);

// Level targets of a finished frame (fractions of full scale).
constexpr double kFramePeak = 0.7;
constexpr double kFrameRms = 0.3;

} // namespace timbregen
