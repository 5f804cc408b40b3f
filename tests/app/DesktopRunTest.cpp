// The desktop shell, on SDL's offscreen video driver: the window and its GL ES context open,
// audio starts (on the silent device where there is no sound card), and SIGTERM quits in
// order with status 0.
#include "BundleCheck.h"
#include "XvfbTestDisplay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifdef TESSARO_APP_PATH

namespace {

// Reads from fd until `marker` appears, the stream ends or `seconds` pass.
bool readUntil(int fd, std::string& out, const std::string& marker, int seconds) {
  for (int waited = 0; waited < seconds * 10;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 100);
    if (ready == 0) {
      ++waited;
      continue;
    }
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, size_t(n));
    if (marker.size() && out.find(marker) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST(DesktopRun, OpensTheWindowPlaysAndQuitsOnSigterm) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  TempDir dir;
  const std::string runtime = windowRunRuntimeDir(dir.path());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ASAN_OPTIONS", windowRunAsanOptions().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string docs = dir.file("docs"), caches = dir.file("caches");
    execl(TESSARO_APP_PATH, TESSARO_APP_PATH, "--documents", docs.c_str(), "--caches",
          caches.c_str(), "--resources", TESSARO_BUNDLE_DIR, "--rate", "48000",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  const bool started = readUntil(fds[0], out, "startIO> Start Output AudioUnit\n", 60);
  kill(pid, SIGTERM);
  readUntil(fds[0], out, "", 60);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!started && (out.find("cannot open the display") != std::string::npos ||
                   out.find("cannot open the window") != std::string::npos ||
                   out.find("OpenGL ES") != std::string::npos))
    GTEST_SKIP() << "no offscreen SDL video with GL ES here: " << out;
  ASSERT_TRUE(started) << out;
  EXPECT_NE(out.find("SR=48000.000000 N=256 ControlSteps=2 NStep=128\n"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

#endif  // TESSARO_APP_PATH
