// Listening examples for the factory timbres: one short phrase per category, rendered
// from the same band-limited table levels the engine plays, with a small click and level
// analysis printed beside each file.
#pragma once

#include <string>

namespace timbregen {

// Writes <folder>/<Category>.wav for the first timbre of each category (mono, 44.1 kHz):
// a 110 Hz note then an 880 Hz note, each sweeping frames 0 -> 15. Returns false when a
// rendered example clicks, holds DC or reaches full scale.
bool renderExamples(const std::string& folder);

} // namespace timbregen
