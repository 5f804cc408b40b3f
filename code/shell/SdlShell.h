// The desktop shell: an SDL2 window with a GL ES 1.1 context, the sound card through SDL2
// audio, touches from fingers and the left mouse button, and the display-link loop.
#pragma once

#include <string>

struct ProgramOptions;

// Runs until the window closes or SIGINT/SIGTERM arrives; returns the exit status.
int runDesktop(const ProgramOptions& options);

// A start that cannot go on, told in a message box of its own (no app window exists yet); the
// same words go to standard error, also when no display is there to show the box.
void showDesktopStartRefusal(const char* title, const std::string& message);
