// Quit signals.
#include "shell/QuitSignals.h"

#include <csignal>

namespace {
// The handler only sets this flag; quitSignalReceived polls it.
volatile std::sig_atomic_t gQuit = 0;
extern "C" void onQuitSignal(int) { gQuit = 1; }
}  // namespace

void installQuitSignalHandlers() {
  struct sigaction sa = {};
  sa.sa_handler = &onQuitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool quitSignalReceived() { return gQuit != 0; }
void clearQuitSignal() { gQuit = 0; }
