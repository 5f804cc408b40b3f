// The generic parameter binding: a widget whose name is the key of an engine parameter sets
// that parameter's base target whenever its value changes.
//
// The parameter is resolved once, when the widget is built (bindParamView), so that a value
// change (a touch on the main thread, a mapped Control Change on the audio thread) looks
// nothing up by name. "amp:drive" also drives "amp:feed" from the same position.
#pragma once

#include <string>

class SmoothedParam;
class Synth;
class View;

// Resolves view's parameter (and its follower) in mainSynth. Main thread, while the pages are
// built. False when no parameter has the view's name (the callback then does nothing).
bool bindParamView(View* view);

// The widget callback. Any thread that sets widget values; takes the engine's event mutex and
// allocates nothing. The value is clamped to 0..1, and a value that is not a number counts as 0.
void paramCallback(View* view, const std::string& arg);

// Forgets every binding: a new interface is about to be built. Main thread, before audio runs.
void clearParamBindings();

// The parameter a built view is bound to (null when not bound).
SmoothedParam* boundParam(const View* view);
