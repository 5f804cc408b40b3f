// The desktop shell: an SDL2 window with a GL ES 1.1 context, the sound card through SDL2
// audio, touches from fingers and the left mouse button, and the display-link loop.
#pragma once

struct ProgramOptions;

// Runs until the window closes or SIGINT/SIGTERM arrives; returns the exit status.
int runDesktop(const ProgramOptions& options);
