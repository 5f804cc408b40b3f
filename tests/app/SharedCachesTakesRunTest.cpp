// Two tessaro programs with documents folders of their own and one caches folder (the default
// caches folder of two "--documents" runs on one account), each recording a four-track take
// and saving it under its own name, started together and one after the other: each saved
// project holds its own take, at its own pitch, and plays it when opened alone later.
#include "FourTrackRunTaps.h"
#include "HeadlessProgram.h"

#include "support/ChildProcess.h"
#include "support/Pitch.h"
#include "support/ProjectText.h"
#include "support/SignalLevel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

// One run's script: a take of one held note (a hex MIDI note number) on track 1, the project
// saved as `name`, quit.
std::string takeScript(const FourTrackRunTaps& at, const std::string& note, const std::string& name) {
  RigTaps taps;
  return at.takeLines(taps, note) + at.saveLines(taps, name) + "quit\n";
}

struct TakeRun {
  std::string name;  // the documents folder's and the project's
  std::string note;  // hex MIDI note
  double hz;         // its pitch
};
const TakeRun kRunA{"A", "3c", 261.63};  // C4
const TakeRun kRunB{"B", "48", 523.25};  // C5

// The program on documents `dir`/docs<name> and the shared `dir`/caches, its output in a file.
ChildSpec runSpec(const TempDir& dir, const TakeRun& run) {
  ChildSpec spec;
  spec.argv = {TESSARO_APP_PATH,    "--headless", "--documents", dir.file("docs" + run.name),
               "--caches",          dir.file("caches"), "--resources", TESSARO_BUNDLE_DIR,
               "--script",          dir.file(run.name + ".txt")};
  spec.outputFd = ::open(dir.file(run.name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return spec;
}

bool exitedWell(const ChildProcess& child) { return WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0; }

// The pitch of the held note in a take's left channel: half a second from its middle.
double takePitch(const std::vector<float>& take, double rate) {
  const size_t window = size_t(rate / 2);
  if (take.size() < 2 * window) return 0;
  return pitchHz(take, take.size() / 2 - window / 2, window, rate);
}

// The saved project of `run` holds one clip on track 1, and its take sounds at the run's pitch.
void expectOwnTake(const TempDir& dir, const TakeRun& run) {
  SCOPED_TRACE("project " + run.name);
  const std::string folder = "docs" + run.name + "/projects/" + run.name + "/";
  const std::string config = dir.read(folder + "project.config");
  ASSERT_FALSE(config.empty()) << dir.read(run.name + ".out");
  EXPECT_EQ(projectField(config, "numClips", config.find("track0 = {")), 1.0) << config;
  const std::vector<float> take = leftChannel(dir.read(folder + "trk0_clip0.wav"));
  EXPECT_GT(rmsOf(take), 0.01) << "the take is silent";
  EXPECT_NEAR(takePitch(take, 44100.0), run.hz, run.hz * 0.02);
}

// A later session on the run's documents alone (caches of its own) opens the project and plays
// it: the take is heard at the run's pitch.
void expectPlaysAlone(const TempDir& dir, const TakeRun& run) {
  SCOPED_TRACE("reopened " + run.name);
  HeadlessRig rig;
  rig.documents = dir.file("docs" + run.name + "/");
  LAUNCH_OR_SKIP(rig);
  FourTrack* ft = mainFourTrack;
  ASSERT_NE(ft, nullptr);
  ft->onLoadProject(run.name);
  ASSERT_EQ(ft->statusText, "project successfully loaded!");
  ASSERT_EQ(ft->tracks[0]->clips().size(), 1u);
  std::vector<float> heard;
  rig.runner->device().setCaptureSink(
      [&](const float* s, int frames) { heard.insert(heard.end(), s, s + 2 * frames); });
  ft->onRewind();
  ft->onPlay();
  // A second into the song: inside the held note.
  rig.runSoundFrames(60);
  heard.clear();
  rig.runSoundFrames(30);
  ft->stop();
  std::vector<float> left;
  for (size_t i = 0; i < heard.size(); i += 2) left.push_back(heard[i]);
  EXPECT_GT(rmsOf(left), 0.01) << "nothing is heard";
  EXPECT_NEAR(pitchHz(left, 0, left.size() / 2, 44100.0), run.hz, run.hz * 0.02);
}

class SharedCachesTakesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!missingBundleContent().empty()) GTEST_SKIP() << "the bundle lacks " << missingBundleContent();
    std::string why;
    if (!at.read(why)) GTEST_SKIP() << why;
    for (const TakeRun* run : {&kRunA, &kRunB}) dir.write(run->name + ".txt", takeScript(at, run->note, run->name));
  }

  FourTrackRunTaps at;
  TempDir dir;
};

}  // namespace

// Started together, and both takes written at the same time: each run stops itself with its
// take written and not yet named, and goes on only once the other has got as far.
TEST_F(SharedCachesTakesRun, StartedTogetherEachProjectHoldsItsOwnTake) {
  ChildProcess a, b;
  ChildSpec specA = runSpec(dir, kRunA), specB = runSpec(dir, kRunB);
  specA.setEnv = specB.setEnv = {{"TESSARO_TEST_STOP_AT", "clip-file-rename"}};
  ASSERT_TRUE(a.start(specA)) << a.why();
  ASSERT_TRUE(b.start(specB)) << b.why();
  ::close(specA.outputFd);
  ::close(specB.outputFd);
  ASSERT_TRUE(a.waitStopped(std::chrono::seconds(180))) << "A's take never ended\n" << dir.read("A.out");
  ASSERT_TRUE(b.waitStopped(std::chrono::seconds(180))) << "B's take never ended\n" << dir.read("B.out");
  ::kill(a.pid(), SIGCONT);
  ::kill(b.pid(), SIGCONT);
  ASSERT_TRUE(a.waitExit(std::chrono::seconds(180)));
  ASSERT_TRUE(b.waitExit(std::chrono::seconds(180)));
  EXPECT_TRUE(exitedWell(a)) << dir.read("A.out");
  EXPECT_TRUE(exitedWell(b)) << dir.read("B.out");
  expectOwnTake(dir, kRunA);
  expectOwnTake(dir, kRunB);
  expectPlaysAlone(dir, kRunA);
  expectPlaysAlone(dir, kRunB);
}

// A's take is on the disk and A still runs (stopped there) when B starts, records, saves and
// quits; then A goes on and saves.
TEST_F(SharedCachesTakesRun, StartedOneAfterTheOtherEachProjectHoldsItsOwnTake) {
  ChildProcess a;
  ChildSpec specA = runSpec(dir, kRunA);
  specA.setEnv = {{"TESSARO_TEST_STOP_AT", "clip-file-named"}};
  ASSERT_TRUE(a.start(specA)) << a.why();
  ::close(specA.outputFd);
  ASSERT_TRUE(a.waitStopped(std::chrono::seconds(180))) << "A's take never landed\n" << dir.read("A.out");

  ChildProcess b;
  ChildSpec specB = runSpec(dir, kRunB);
  ASSERT_TRUE(b.start(specB)) << b.why();
  ::close(specB.outputFd);
  ASSERT_TRUE(b.waitExit(std::chrono::seconds(180)));
  EXPECT_TRUE(exitedWell(b)) << dir.read("B.out");

  // A goes on and saves while B's project is opened alone here.
  ::kill(a.pid(), SIGCONT);
  expectOwnTake(dir, kRunB);
  expectPlaysAlone(dir, kRunB);
  ASSERT_TRUE(a.waitExit(std::chrono::seconds(180)));
  EXPECT_TRUE(exitedWell(a)) << dir.read("A.out");
  expectOwnTake(dir, kRunA);
  expectPlaysAlone(dir, kRunA);
}

#endif
