// The shell's progress log ("startIO> set session active" and the like): the system log on a
// desktop, nowhere in a headless run unless a sink is installed.
#pragma once

#include <functional>
#include <string>

// printf-style. Any thread.
void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sends the lines to syslog(3) under the name "tessaro" (desktop) or not.
void setSystemLogToSyslog(bool on);
// Receives every line as well (tests); null removes it. Set before other threads log.
void setSystemLogSink(std::function<void(const std::string&)> sink);
