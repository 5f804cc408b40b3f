// The desktop shell: an SDL2 window with a GL ES 1.1 context, the sound card through SDL2
// audio, touches from fingers and the left mouse button, and the display-link loop.
#pragma once

#include <string>

struct ProgramOptions;

// Runs until the window closes or SIGINT/SIGTERM arrives; returns the exit status.
int runDesktop(const ProgramOptions& options);

// A start that cannot go on, told on standard error and, where a screen is, in a small window
// of the app's own (StartRefusalWindow.h; no app window exists yet) with the typeface under
// resourceDir; returns once the window is closed. Reads nothing but the typeface and writes
// nothing.
void showDesktopStartRefusal(const char* title, const std::string& message, const std::string& resourceDir);
