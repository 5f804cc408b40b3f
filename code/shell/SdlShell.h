// The desktop shell: an SDL2 window with a GL ES 1.1 context, the sound card through SDL2
// audio, touches from fingers and the left mouse button, and the display-link loop.
#pragma once

#include <string>

struct ProgramOptions;

// Runs until the window closes or SIGINT/SIGTERM arrives; returns the exit status.
int runDesktop(const ProgramOptions& options);

// The interpreter's stop check while a user file runs on the main thread: a quit signal, or a
// quit or window close waiting in SDL's queue, where it stays for the loop to act on. Once seen,
// the quit stays seen for the rest of the process.
bool quitWaiting();

// A start that cannot go on, told on standard error and, where a screen is, in a small window
// of the app's own (StartRefusalWindow.h; no app window exists yet) with the typeface under
// resourceDir; returns once the window is closed. Reads nothing but the typeface and writes
// nothing.
void showDesktopStartRefusal(const char* title, const std::string& message, const std::string& resourceDir);
