// The manual: xdg-open on a desktop, the path shown otherwise.
#include "platform/ManualLauncher.h"

#include "platform/ServiceAlert.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

// resourceDir must already end in "/", as the name is appended directly.
std::string manualPath(const std::string& resourceDir) { return resourceDir + "TessaroManual.pdf"; }

bool desktopSessionRunning() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no desktop.
  return (x && *x) || (wayland && *wayland);
}

std::string findInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // An empty name or one holding a slash is not searched; empty and relative PATH entries are
  // skipped.
  if (!path || program.empty() || program.find('/') != std::string::npos) return "";
  std::string dirs = path;
  size_t start = 0;
  // "<=" lets the last entry after the final colon be read; "/bin:/usr/bin" tries "/bin", then
  // "/usr/bin", and start becomes size+1 to end the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      const std::string candidate = dir + "/" + program;
      struct stat st {};
      // Only a regular file this process may execute is taken; the first match in PATH order wins.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return "";
}

bool spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  const std::string program = findInPath(argv[0]);
  if (program.empty()) return false;
  std::vector<char*> args;
  // The strings of argv outlive the spawn call, so pointing into them is enough.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // Started by its full path found above; the child gets this process's environment.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) return false;
  // Reaped when it ends, so no zombie stays behind; the app does not wait for the viewer.
  std::thread([pid] {
    int status = 0;
    // Retried while waitpid is interrupted by a signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool openManualFile(const std::string& resourceDir, bool desktop, const ProgramLauncher& launch) {
  const std::string path = manualPath(resourceDir);
  // launch is only called with a desktop and a non-empty launcher; a failed launch falls through
  // to the alert.
  if (desktop && launch && launch({"xdg-open", path})) return true;
  showServiceAlert("The manual", "It cannot be opened here. It is the file\n" + path);
  return false;
}
