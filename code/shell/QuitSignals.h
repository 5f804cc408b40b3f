// SIGINT and SIGTERM ask the shell to quit in order (resign, background, terminate) instead of
// ending the process on the spot.
#pragma once

// Installs the handlers. Main thread, once.
void installQuitSignalHandlers();
// True once a quit signal arrived. Any thread.
bool quitSignalReceived();
// Forgets an earlier signal (tests).
void clearQuitSignal();
