// Opening the manual: "TessaroManual.pdf" in the bundle, handed to the desktop's viewer through
// xdg-open where a desktop runs, else (and always headless) its path is shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Starts a program with arguments, without a shell; true when it started. Replaceable in tests.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// The manual's path in a bundle folder (ending in "/").
std::string manualPath(const std::string& resourceDir);

// True when a desktop session is running (DISPLAY or WAYLAND_DISPLAY set).
bool desktopSessionRunning();
// The full path of an executable found in PATH, or "".
std::string findInPath(const std::string& program);

// Spawns argv[0] (found in PATH) with posix_spawnp, not waited for; the child is reaped by a
// detached thread. False when it could not start.
bool spawnDetached(const std::vector<std::string>& argv);

// Opens the manual: with `desktop` true and xdg-open installed, launches "xdg-open PATH";
// otherwise prints the path and shows it in the shared alert. Returns true when launched.
bool openManualFile(const std::string& resourceDir, bool desktop, const ProgramLauncher& launch);
