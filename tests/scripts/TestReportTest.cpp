// scripts/test-report.sh over the test program's own output (the sanitizer pass of ./test.sh runs
// the tests in a few processes, not under ctest): every failed test is named, also one whose
// process died during it, every skip with its reason, and the closing counts.
#include "support/ChildProcess.h"
#include "support/LocklessDisk.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
const std::string kReport = TESSARO_SOURCE_DIR "/scripts/test-report.sh";

// One shard: a pass (whose output ended without a newline, so gtest's mark follows it on the
// line), a failed parameterised test, a skip for want of a font, a skip that only a
// shared process causes, a skip that JACK's host refused, and a test its process died in.
const char* const kShard = R"([==========] Running 6 tests from 4 test suites.
[ RUN      ] Knob.TurnsWithTheDrag
Preset warning: Preset warning: [       OK ] Knob.TurnsWithTheDrag (3 ms)
[ RUN      ] Rates/Filter.Settles/1
tests/dsp/FilterTest.cpp:40: Failure
Expected equality of these values:
[  FAILED  ] Rates/Filter.Settles/1, where GetParam() = 96000 (5 ms)
[ RUN      ] FontSet.Packs
tests/font/FontSetTest.cpp:12: Skipped
no UI face installed
  (fonts-league-spartan)
[  SKIPPED ] FontSet.Packs (0 ms)
[ RUN      ] Pages.LargeScreen
tests/screens/PagesRig.h:30: Skipped
an earlier launch in this process fixed the other screen
[  SKIPPED ] Pages.LargeScreen (1 ms)
[ RUN      ] MidiJackOut.Sends
tests/platform/MidiJackOutTest.cpp:20: Skipped
no JACK server could be started here: jackd exited at start-up
[  SKIPPED ] MidiJackOut.Sends (9 ms)
[ RUN      ] ProgramRun.Quits
==1234==ERROR: AddressSanitizer: heap-use-after-free
)";

// The test that shared a process, run again alone.
const char* const kAlone = R"([==========] Running 1 test from 1 test suite.
[ RUN      ] Pages.LargeScreen
[       OK ] Pages.LargeScreen (40 ms)
[==========] 1 test from 1 test suite ran. (40 ms total)
[  PASSED  ] 1 test.
)";

struct ReportRun {
    int status = -1;
    std::string output;
};

ReportRun report(std::vector<std::string> args, const char* ci)
{
    ChildSpec spec;
    spec.argv = {"/bin/bash", kReport};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.setEnv = {{"CI", ci}};
    ReportRun run;
    run.status = runChild(spec, run.output, std::chrono::seconds(60));
    return run;
}
}  // namespace

TEST(TestReport, NamesEveryFailureAndSkipOfTheProgramsOwnOutput)
{
    TempDir dir;
    dir.write("shard-0.log", kShard);
    dir.write("alone.log", kAlone);
    const std::string shard = dir.file("shard-0.log");

    const ReportRun local = report({"--gtest", shard, dir.file("alone.log")}, "");
    EXPECT_EQ(local.status, 1);
    EXPECT_EQ(local.output,
              "failed tests (2):\n"
              "  Rates/Filter.Settles/1\n"
              "  ProgramRun.Quits (its process ended during the test (" + shard + "))\n"
              "skipped tests (2):\n"
              "  FontSet.Packs: no UI face installed (fonts-league-spartan)\n"
              "  MidiJackOut.Sends: no JACK server could be started here: jackd exited at start-up\n"
              "tests: 2 passed, 2 failed, 2 skipped\n");

    // Under CI a skip that the set-up should have prevented fails; the JACK host's refusal stays a skip.
    const ReportRun ci = report({"--gtest", shard, dir.file("alone.log")}, "true");
    EXPECT_EQ(ci.status, 1);
    EXPECT_NE(ci.output.find("FontSet.Packs: no UI face installed (fonts-league-spartan)  <- a set-up failure under CI"),
              std::string::npos) << ci.output;
    EXPECT_NE(ci.output.find("tests: 2 passed, 3 failed, 1 skipped\n"), std::string::npos) << ci.output;
}

TEST(TestReport, ListsTheTestsToRunAloneAndCountsTheirRunAlone)
{
    TempDir dir;
    dir.write("shard-0.log", kShard);
    const ReportRun rerun = report({"--gtest-rerun-alone", dir.file("shard-0.log")}, "");
    EXPECT_EQ(rerun.status, 0);
    EXPECT_EQ(rerun.output, "Pages.LargeScreen\n");

    // Without the run alone, the skip it had in the shard is shown with its reason.
    const ReportRun shardOnly = report({"--gtest", dir.file("shard-0.log")}, "");
    EXPECT_NE(shardOnly.output.find("  Pages.LargeScreen: an earlier launch in this process fixed the other screen\n"),
              std::string::npos) << shardOnly.output;
    EXPECT_NE(shardOnly.output.find("tests: 1 passed, 2 failed, 3 skipped\n"), std::string::npos) << shardOnly.output;
}

TEST(TestReport, AllPassedEndsWithTheCountsAndStatusZero)
{
    TempDir dir;
    dir.write("alone.log", kAlone);
    const ReportRun run = report({"--gtest", dir.file("alone.log")}, "true");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "tests: 1 passed, 0 failed, 0 skipped\n");

    dir.write("empty.log", "");
    const ReportRun none = report({"--gtest", dir.file("empty.log")}, "");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.output, "no test ran\ntests: 0 passed, 0 failed, 0 skipped\n");
}

// A small disk that the machine gives no user namespace for is a limit of the machine: under CI
// it stays a skip, marked as such; a disk not mounted for another reason (a fault of the test
// program) still fails there, blamed on the set-up like every other skip.
TEST(TestReport, ASmallDiskTheMachineRefusesIsItsLimitNotASetUpFailure)
{
    const std::string refused = std::string("cannot mount a small file system over /tmp/t/disk: Operation not "
                                            "permitted; ") + kMountRefusedHere +
                                " to mount in: unshare(CLONE_NEWUSER | CLONE_NEWNS) failed: No space left on device";
    TempDir dir;
    dir.write("shard.log", "[ RUN      ] WavWriter.AFullDisk\n"
                           "tests/dsp/WavFileTest.cpp:280: Skipped\n" + refused + "\n"
                           "[  SKIPPED ] WavWriter.AFullDisk (2 ms)\n"
                           "[ RUN      ] FileSystem.CopyOnAFullDisk\n"
                           "tests/util/FileSystemTest.cpp:203: Skipped\n"
                           "cannot mount a small file system over /tmp/t/disk: Operation not permitted; the process "
                           "already ran 2 threads\n"
                           "[  SKIPPED ] FileSystem.CopyOnAFullDisk (1 ms)\n"
                           "[ RUN      ] Knob.Turns\n"
                           "[       OK ] Knob.Turns (1 ms)\n");

    const ReportRun ci = report({"--gtest", dir.file("shard.log")}, "true");
    EXPECT_EQ(ci.status, 1);
    EXPECT_NE(ci.output.find("  WavWriter.AFullDisk: " + refused + "  <- a limit of this machine\n"), std::string::npos)
        << ci.output;
    EXPECT_NE(ci.output.find("already ran 2 threads  <- a set-up failure under CI\n"), std::string::npos) << ci.output;
    EXPECT_NE(ci.output.find("set-up failure: 1 tests were skipped"), std::string::npos) << ci.output;
    EXPECT_NE(ci.output.find("tests: 1 passed, 1 failed, 1 skipped\n"), std::string::npos) << ci.output;

    // Only the machine's refusal: the run passes under CI, the skip still named.
    dir.write("refused.log", "[ RUN      ] WavWriter.AFullDisk\n"
                             "tests/dsp/WavFileTest.cpp:280: Skipped\n" + refused + "\n"
                             "[  SKIPPED ] WavWriter.AFullDisk (2 ms)\n");
    const ReportRun machine = report({"--gtest", dir.file("refused.log")}, "true");
    EXPECT_EQ(machine.status, 0) << machine.output;
    EXPECT_EQ(machine.output, "skipped tests (1):\n  WavWriter.AFullDisk: " + refused +
                                  "  <- a limit of this machine\ntests: 0 passed, 0 failed, 1 skipped\n");
}

// The FUSE file system without locks: a /dev/fuse the machine keeps from the tests is its limit;
// a server that did not answer is a fault that fails under CI.
TEST(TestReport, AFuseMountTheMachineRefusesIsItsLimitNotASetUpFailure)
{
    const std::string refused = std::string(kFuseRefusedHere) +
                                ": /dev/fuse cannot be opened: Permission denied (only root may open it here)";
    const std::string broken = "the FUSE file system over /tmp/t/share does not answer (Transport endpoint is not "
                               "connected); its server said: ";
    TempDir dir;
    dir.write("shard.log", "[ RUN      ] LocklessWrite.Saves\n"
                           "tests/util/LocklessWriteTest.cpp:90: Skipped\n" + refused + "\n"
                           "[  SKIPPED ] LocklessWrite.Saves (2 ms)\n"
                           "[ RUN      ] LocklessDocumentsRun.TwoStarts\n"
                           "tests/app/LocklessDocumentsRunTest.cpp:60: Skipped\n" + broken + "\n"
                           "[  SKIPPED ] LocklessDocumentsRun.TwoStarts (1 ms)\n");
    const ReportRun ci = report({"--gtest", dir.file("shard.log")}, "true");
    EXPECT_EQ(ci.status, 1);
    EXPECT_NE(ci.output.find("  LocklessWrite.Saves: " + refused + "  <- a limit of this machine\n"), std::string::npos)
        << ci.output;
    EXPECT_NE(ci.output.find("its server said:  <- a set-up failure under CI\n"), std::string::npos) << ci.output;
    EXPECT_NE(ci.output.find("tests: 0 passed, 1 failed, 1 skipped\n"), std::string::npos) << ci.output;
}
