// The random patch of the preset panel's dice button: filter, path, orbit, thick, delay and LFO
// settings, the three envelopes, eight timbres from the categories the user has not excluded,
// four matrix rows and a random XY path, all set through the widgets a user would touch, so the
// widgets' callbacks drive the engine. The draws come from rand(), seeded once per run, in a
// fixed order: the same seed gives the same patch. Main thread.
#pragma once

void randomizePreset();
