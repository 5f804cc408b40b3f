// The shell's progress log.
#include "platform/SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <syslog.h>

namespace {
// Tracks whether openlog was called, so repeated calls with the same value neither reopen nor
// close twice.
bool gSyslog = false;
std::function<void(const std::string&)> gSink;
}  // namespace

void setSystemLogToSyslog(bool on) {
  if (on && !gSyslog) openlog("tessaro", LOG_PID, LOG_USER);
  if (!on && gSyslog) closelog();
  gSyslog = on;
}

void setSystemLogSink(std::function<void(const std::string&)> sink) { gSink = std::move(sink); }

void systemLog(const char* format, ...) {
  // With no output at all, the call returns before formatting anything.
  if (!gSyslog && !gSink) return;
  char buf[1024];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a line longer than 1023 characters.
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // The text goes in as an argument to "%s", so a "%" inside the message is not read as a format.
  if (gSyslog) syslog(LOG_INFO, "%s", buf);
  if (gSink) gSink(buf);
}
