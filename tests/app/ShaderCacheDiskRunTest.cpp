// The tessaro program started headless on a caches folder whose disk is full and holds no
// shader cache (a first start there, or after the caches were cleared): the GL driver's
// shader-cache thread wrote into its mapped index, for which the disk had no room, and every
// such start died with SIGBUS. Now the start plays a chord, exits 0 and says in one line why the
// shader cache is off; on a disk with room the cache lives in "mesa_shader_cache" directly. A
// disk that had room at the start but fills the moment the index has its length (before the
// driver first writes into it) no longer kills the run either: the index was given its room.
#include "BundleCheck.h"
#include "ChordScript.h"
#include "HeadlessProgram.h"
#include "support/ChildProcess.h"
#include "support/SignalLevel.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "support/WavSamples.h"

#include "platform/ShaderCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

struct ChordRun {
  std::string failure;  // how the start ended when not with status 0
  std::string output;
  double level = -1.0;  // the chord's RMS (16-bit samples after the 44-byte header)
};

// A start on `dir`'s folders that plays a chord into "chord.wav" beside them, with the shader
// cache left to the app: the test environment's own cache folder and setting are taken away.
ChordRun playChord(const TempDir& dir) {
  ChordRun run;
  dir.write("chord.txt", std::string(kChordScript) + "quit\n");
  ChildSpec spec =
      headlessProgram(dir, {"--seed", "1", "--script", dir.file("chord.txt"), "--wav", dir.file("chord.wav")});
  spec.argv.insert(spec.argv.begin(), {"env", "-u", "MESA_SHADER_CACHE_DIR", "-u", "MESA_SHADER_CACHE_DISABLE"});
  const std::string log = dir.file("run.log");
  spec.outputFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ChildProcess child;
  const bool started = child.start(spec);
  close(spec.outputFd);
  if (!started) {
    run.failure = child.why();
    return run;
  }
  if (!child.waitExit(std::chrono::seconds(120))) run.failure = "still running after 120 s";
  run.output = dir.read("run.log");
  const int status = child.status();
  if (!run.failure.empty()) return run;
  if (WIFSIGNALED(status))
    run.failure = std::string("killed by ") + strsignal(WTERMSIG(status));
  else if (WEXITSTATUS(status) != 0)
    run.failure = "exit status " + std::to_string(WEXITSTATUS(status));
  else
    run.level = rmsOf(wavSamples16(dir.read("chord.wav")));
  return run;
}

// Fills the disk of `folder` to its last byte.
void fillDisk(const std::string& folder) {
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string block(64 * 1024, 'f');
  for (size_t size = block.size(); fd >= 0 && size > 0; size /= 2)
    while (write(fd, block.data(), size) == ssize_t(size)) {
    }
  if (fd >= 0) close(fd);
}

// Fills the disk of `caches` the moment the index in its folder `cache` has been given its
// length (its first change after it was made), from a thread of its own, woken by inotify; the
// wait ends unfilled when stop() comes first.
class FillWhenIndexAppears {
 public:
  FillWhenIndexAppears(const std::string& cache, const std::string& caches) {
    _watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (_watch < 0 || inotify_add_watch(_watch, cache.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0 ||
        pipe2(_stop, O_CLOEXEC) != 0)
      return;
    _thread = std::thread([this, caches] {
      alignas(inotify_event) char events[4096];
      for (;;) {
        pollfd fds[2] = {{_watch, POLLIN, 0}, {_stop[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        const ssize_t n = read(_watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          if (event->len > 0 && std::strcmp(event->name, "index") == 0) {
            fillDisk(caches);
            _filled = true;
            return;
          }
          at += ssize_t(sizeof(inotify_event) + event->len);
        }
      }
    });
  }
  ~FillWhenIndexAppears() { stop(); }
  bool watching() const { return _thread.joinable() || _filled; }
  // Ends the wait; true when the disk was filled.
  bool stop() {
    if (_thread.joinable()) {
      const char byte = 0;
      if (write(_stop[1], &byte, 1) != 1) {
      }
      _thread.join();
    }
    for (int fd : {_watch, _stop[0], _stop[1]})
      if (fd >= 0) close(fd);
    _watch = _stop[0] = _stop[1] = -1;
    return _filled;
  }

 private:
  int _watch = -1;
  int _stop[2] = {-1, -1};
  std::atomic<bool> _filled{false};
  std::thread _thread;
};

std::vector<std::string> linesWith(const std::string& text, const std::string& words) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(words) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

TEST(ShaderCacheDiskRun, AFullCachesDiskWithoutAShaderCacheStartsAndPlays) {
  if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
  TempDir dir;
  SmallDisk disk(dir.file("caches"), 8 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const std::string cache = dir.file("caches/mesa_shader_cache");
  // The cache as earlier versions left it, one folder too deep.
  dir.write("caches/mesa_shader_cache/mesa_shader_cache/3f/0123abcd", "an older shader");

  // With room: the cache is used, in "mesa_shader_cache" directly, and the older one is gone.
  const ChordRun roomy = playChord(dir);
  if (roomy.output.find("no headless OpenGL ES") != std::string::npos) GTEST_SKIP() << "no headless OpenGL ES here";
  ASSERT_EQ(roomy.failure, "") << roomy.output;
  ASSERT_GT(roomy.level, 500.0) << "the chord is silent\n" << roomy.output;
  EXPECT_TRUE(pathExists(cache + "/index")) << roomy.output;
  EXPECT_FALSE(pathExists(cache + "/mesa_shader_cache"));
  EXPECT_EQ(linesWith(roomy.output, "shader cache"), std::vector<std::string>()) << roomy.output;

  // The caches cleared of the shader cache, with room, and a disk that fills the moment the index
  // has its length, before the driver writes into it: the run plays as before, the cache is
  // on, and its index holds all its room.
  std::filesystem::remove_all(cache);
  ASSERT_TRUE(std::filesystem::create_directory(cache));
  {
    FillWhenIndexAppears filler(cache, dir.file("caches"));
    ASSERT_TRUE(filler.watching());
    const ChordRun filled = playChord(dir);
    ASSERT_TRUE(filler.stop()) << "the index never appeared\n" << filled.output;
    ASSERT_EQ(filled.failure, "") << filled.output;
    EXPECT_NEAR(filled.level, roomy.level, roomy.level * 0.01) << filled.output;
    EXPECT_EQ(linesWith(filled.output, "shader cache"), std::vector<std::string>()) << filled.output;
    struct stat index {};
    ASSERT_EQ(stat((cache + "/index").c_str(), &index), 0);
    EXPECT_GE(std::uint64_t(index.st_blocks) * 512, kShaderCacheIndexBytes);
  }

  // The caches cleared of the shader cache, and the disk full: every start plays, and says why.
  std::filesystem::remove_all(cache);
  fillDisk(dir.file("caches"));
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start) + " on the full disk");
    const ChordRun full = playChord(dir);
    ASSERT_EQ(full.failure, "") << full.output;
    EXPECT_NEAR(full.level, roomy.level, roomy.level * 0.01) << full.output;
    const std::vector<std::string> said = linesWith(full.output, "shader cache");
    ASSERT_EQ(said.size(), 1u) << full.output;
    EXPECT_NE(said[0].find("shader cache off: the caches folder's disk has only "), std::string::npos) << said[0];
    EXPECT_FALSE(pathExists(cache + "/index"));
  }
}

#endif
