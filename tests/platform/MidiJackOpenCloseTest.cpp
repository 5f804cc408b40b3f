// Integration test: Tessaro's JACK MIDI input and output, neither with a virtual port, made twenty
// times: each time they choose a port of another program, close it, choose it again and go with
// it open (80 ports opened and closed, 40 clients), while messages flow both ways, so each
// close takes a port or a client away while the server's process cycles run and a burst of
// messages is still on its way through the port. Nothing may crash, and in every round the
// messages arrive. The second test runs the first in a program of its own with every process
// cycle of its clients slowed by 8 ms (tests/helpers/SlowJackBuffers.cpp, preloaded), so that
// the closes fall inside cycles: the program must end by itself, the test passed. Skipped where
// no JACK server can be started; every wait is bounded.
#include "JackCycleWatch.h"
#include "JackTestClients.h"
#include "JackTestServer.h"
#include "support/ChangeWait.h"
#include "support/ChildProcess.h"

#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "platform/RtMidiPort.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Every round repeats the same four kinds of close (a port, and a client with its port, each
// direction) with a burst under way, each falling at a point of the cycle that chance picks.
// Twenty rounds cost a third of the sixty there were: each round makes two clients, and a busy
// machine (or the sanitizer build) takes a second and more per client, which put sixty past the
// test's limit there.
constexpr int kOpenCloseRounds = 20;
constexpr const char* kSlowCyclesVariable = "TESSARO_SLOW_JACK_BUFFER_MS";
constexpr const char* kOpenCloseTest = "MidiJackEngine.PortsChosenAndClosedManyTimesWhileMessagesFlow";

// How many process-cycle calls the preloaded slowing library has slowed; -1 when it is not loaded.
long slowedJackCalls()
{
    using Count = unsigned long (*)();
    const auto count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "tessaroSlowJackBufferCalls"));
    return count ? static_cast<long>(count()) : -1;
}

// Sends at every second cycle of the server (a JackCycleWatch pokes `cycles`) until `to` has
// read a note on of `note`.
bool noteOnArrives(ChangeWait& cycles, MidiInput& to, int note, const std::function<void()>& send)
{
    MidiMessage got[64];
    int wakes = 0;
    return cycles.until(std::chrono::seconds(30), [&] {
        if (wakes++ % 2 == 0)
            send();
        for (int n = to.readMessages(got, 64); n > 0; n = to.readMessages(got, 64))
            for (int i = 0; i < n; ++i)
                if (got[i].status == 0x90 && got[i].data1 == note && got[i].data2 > 0)
                    return true;
        return false;
    });
}

TEST(MidiJackEngine, PortsChosenAndClosedManyTimesWhileMessagesFlow)
{
    JackTestServer server;
    if (!server.running())
        GTEST_SKIP() << "no JACK server could be started here: " << server.why();
    std::string reason;
    // The other program: a keyboard to read from and a synth to play on.
    std::unique_ptr<MidiOutput> keys = openVirtual<MidiOutput>("Keys", "Keys out", reason);
    ASSERT_TRUE(keys) << reason;
    std::unique_ptr<MidiInput> synth = openVirtual<MidiInput>("Synth", "Synth in", reason);
    ASSERT_TRUE(synth) << reason;
    ChangeWait cycles;
    const JackCycleWatch watch(cycles);

    for (int round = 0; round < kOpenCloseRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        const int note = round % 128;
        // Tessaro's clients, new each round and without a virtual port: each choice makes a
        // port, each close unregisters it.
        // A loaded server refuses a new client now and then for a moment (jackd 1.9.21 under
        // the slowed cycles): asked again at its next cycles, for 30 s at most.
        std::unique_ptr<MidiInBackend> inBackend;
        std::unique_ptr<MidiOutBackend> outBackend;
        cycles.until(std::chrono::seconds(30), [&] {
            if (!inBackend)
                inBackend = createRtMidiIn("Tessaro", MidiSystemApi::JackOnly, reason);
            if (inBackend && !outBackend)
                outBackend = createRtMidiOut("Tessaro", MidiSystemApi::JackOnly, reason);
            return inBackend && outBackend;
        });
        ASSERT_TRUE(inBackend && outBackend) << reason;
        auto in = std::make_unique<MidiInput>(std::move(inBackend), "");
        auto out = std::make_unique<MidiOutput>(std::move(outBackend), "");
        // A burst on its way both ways.
        auto burst = [&] {
            for (int k = 0; k < 20; ++k) {
                keys->sendControlChange(7, k, 0);
                out->sendControlChange(7, k, 0);
            }
        };

        ASSERT_GE(in->reopenPortByName("Keys out"), 0) << in->lastError();
        ASSERT_GE(out->reopenPortByName("Synth in"), 0) << out->lastError();
        ASSERT_TRUE(noteOnArrives(cycles, *in, note, [&] { keys->sendNoteOn(note, 100, 0); }))
            << "the keyboard's note did not arrive within 30 s";
        ASSERT_TRUE(noteOnArrives(cycles, *synth, note, [&] { out->sendNoteOn(note, 100, 0); }))
            << "Tessaro's note did not arrive within 30 s";
        // The ports close with the burst under way...
        burst();
        in->closePort();
        out->closePort();
        EXPECT_FALSE(in->isPortOpen());
        EXPECT_FALSE(out->isPortOpen());
        // ...and open again, and the clients go with the ports open and the next burst under way.
        ASSERT_GE(in->reopenPortByName("Keys out"), 0) << in->lastError();
        ASSERT_GE(out->reopenPortByName("Synth in"), 0) << out->lastError();
        burst();
        in.reset();
        out.reset();
    }
    if (std::getenv(kSlowCyclesVariable)) {
        EXPECT_GT(slowedJackCalls(), 0) << "the cycles were to be slowed, but the slowing library did nothing";
    }
    keys->stopSender();
}

// A file for a child's output that leaves nothing behind; -1 when none can be made.
int slowRunLogFile()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaro-slow-jack-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(path.c_str());
    return fd;
}

std::string slowRunOutput(int fd)
{
    std::string text;
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd, buf, sizeof buf, at)) > 0) {
        text.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

// The child's lines that tell what went wrong (each failure with its message, a skip, a
// sanitizer's report), each marked as the child's: its own result lines would read as ours.
std::string slowRunReport(const std::string& text)
{
    std::string report;
    bool inFailure = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find("Failure") != std::string::npos)
            inFailure = true;
        else if (line.rfind("[", 0) == 0)
            inFailure = false;
        if (inFailure || line.find("SKIPPED") != std::string::npos || line.find("Sanitizer") != std::string::npos)
            report += "  child| " + line + "\n";
        start = end + 1;
    }
    return report.size() > 6000 ? "..." + report.substr(report.size() - 6000) : report;
}

TEST(MidiJackEngine, PortsChosenAndClosedWhileEveryCycleIsSlowedLeaveNoCrash)
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const int log = slowRunLogFile();
    ASSERT_GE(log, 0);
    std::string preload = TESSARO_SLOW_JACK_BUFFERS_PATH;
    if (const char* earlier = std::getenv("LD_PRELOAD"); earlier && *earlier)
        preload += std::string(":") + earlier;
    ChildSpec spec;
    spec.argv = {std::string(exe, static_cast<size_t>(n)), std::string("--gtest_filter=") + kOpenCloseTest};
    // A sharded parent (the sanitizer pass) must not hand its shard to the child.
    spec.setEnv = {{"LD_PRELOAD", preload},
                   {kSlowCyclesVariable, "8"},
                   {"GTEST_TOTAL_SHARDS", "1"},
                   {"GTEST_SHARD_INDEX", "0"}};
    spec.outputFd = log;
    ChildProcess child;
    ASSERT_TRUE(child.start(spec)) << child.why();
    // Only a guard against a hang: the rounds take a few seconds each at most.
    ChangeWait changes;
    changes.watchProcess(child.pid());
    const bool ended = changes.until(std::chrono::minutes(10), [&] { return child.exited(); });
    const std::string text = slowRunOutput(log);
    close(log);
    ASSERT_TRUE(ended) << "the slowed run did not end within 10 minutes\n" << slowRunReport(text);
    const int status = child.status();
    ASSERT_FALSE(WIFSIGNALED(status)) << "the slowed run ended with signal " << WTERMSIG(status) << " ("
                                      << strsignal(WTERMSIG(status)) << ")\n"
                                      << slowRunReport(text);
    if (text.find("[  SKIPPED ] 1 test") != std::string::npos)
        GTEST_SKIP() << "the slowed run was skipped:\n" << slowRunReport(text);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the slowed run failed\n" << slowRunReport(text);
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << "the slowed run did not pass\n"
                                                                     << slowRunReport(text);
}

} // namespace
