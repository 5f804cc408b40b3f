// The current patch gathered from the app's widgets and engine: the other half of
// WidgetPatchTarget. A plain value widget that is missing gives 0. Main thread.
#pragma once

#include "patches/Patch.h"

class Synth;
class Window;

Patch gatherPatch(Window& window, const Synth& synth, const std::string& name);

// The names of the envelope widgets, in the order of Patch's envelopes and setEnvelope.
inline constexpr const char* kPatchEnvelopeWidgets[3] = {"amp:adsr", "fil:adsr", "env:adsr"};
