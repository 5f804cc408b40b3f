// The app in a real window (SDL's X11 driver on a private Xvfb) beside a private JACK server:
// a musician clicks a key of the on-screen keyboard, turns "send velocity" off on the setup page
// and clicks the key again, and another JACK client reads the notes from the app's virtual
// output. Clicks are real X pointer events (xdotool). Skipped where Xvfb, xdotool, jackd or
// OpenGL ES are missing; every wait is bounded by a generous limit.
#include "HeadlessRig.h"
#include "XvfbTestDisplay.h"
#include "platform/MidiInput.h"
#include "platform/RtMidiPort.h"
#include "platform/JackCycleWatch.h"
#include "platform/JackMidiEar.h"
#include "platform/JackTestClients.h"
#include "platform/JackTestServer.h"
#include "support/ChildProcess.h"
#include "support/OutputReader.h"
#include "support/ChangeWait.h"
#include "support/Sanitizers.h"
#include "ui/HTabGroup.h"
#include "ui/ScaleSlider.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <jack/jack.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef TESSARO_APP_PATH

namespace {

// Window points of what the musician clicks, taken from a headless launch of the same build
// on the same screen with the same documents: an empty presets folder, so that the pages keep
// their builders' start values in both runs.
struct WindowPlaces {
    int width = 1024;
    int height = 768;
    Point setupTab, firstTab, sendVelocity, key;
    int note = -1;
    int keyVelocity = -1; // the velocity byte a click at `key` plays
};

Point tabCentre(const HTabGroup& bar, int tab)
{
    const Point o = bar.absoluteOrigin();
    const float slot = bar._frame.w + 20.0f; // seven slots of (width + 20) / 7
    return {o.x + (float(tab) + 0.5f) * slot / float(HTabGroup::kSlots), o.y + bar.band() / 2.0f};
}

bool isNote(const MidiMessage& m) { return (m.status & 0xE0) == 0x80; }

std::string describe(const std::vector<MidiMessage>& messages)
{
    std::string text;
    char line[32];
    for (const MidiMessage& m : messages) {
        std::snprintf(line, sizeof line, " %02X %02X %02X;", m.status, m.data1, m.data2);
        text += line;
    }
    return text.empty() ? " nothing" : text;
}

// Where the clicks go, from a headless launch: fails or skips the test as the launch does.
void takeWindowPlaces(WindowPlaces& places)
{
    HeadlessRig rig;
    rig.factoryPresets = false;
    LAUNCH_OR_SKIP(rig);
    places.width = Layout::instance()->screenWidth();
    places.height = places.width == 1366 ? 1024 : 768;
    HTabGroup* bar = nullptr;
    for (View* child : mainWindow->_children)
        if (auto* b = dynamic_cast<HTabGroup*>(child))
            bar = b;
    ASSERT_NE(bar, nullptr);
    int setup = 0;
    while (setup < HTabGroup::kTabs && std::strcmp(HTabGroup::kTabNames[setup], "setup") != 0)
        ++setup;
    ASSERT_LT(setup, HTabGroup::kTabs);
    places.setupTab = tabCentre(*bar, setup);
    places.firstTab = tabCentre(*bar, 0);
    ASSERT_EQ(bar->slotAt(places.setupTab.x - bar->absoluteOrigin().x), setup);

    View* velocity = mainWindow->findView("setup:vel");
    ASSERT_NE(velocity, nullptr);
    ASSERT_EQ(velocity->value(), 1.0f) << "\"send velocity\" starts on";
    places.sendVelocity = windowCentre(velocity);

    auto* kb = dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top"));
    ASSERT_NE(kb, nullptr);
    ASSERT_GE(kb->shownKeys(), 2);
    const int shown = kb->shownKeys() / 2;
    // The middle shown key, in the top margin where a click plays full velocity.
    const Point local{kb->keyLeft(shown) + kb->_whiteKeyWidth / 2.0f, ScaleSlider::kVelocityMargin / 2.0f};
    ASSERT_EQ(int(kb->positionAt(local.x)), kb->_firstKey + shown);
    places.note = kb->_keys.notes[kb->_firstKey + shown];
    places.keyVelocity = int(kb->velocityAt(local.y) * 127.0f);
    ASSERT_NE(places.keyVelocity, 100) << "the first click must show the velocity it plays";
    const Point origin = kb->absoluteOrigin();
    places.key = {origin.x + local.x, origin.y + local.y};
}

// The app in its window on the private X server, beside the test's JACK server, with its
// documents and caches in `dir` and the window of `size` ("1024x768"). Where an ALSA sequencer
// exists the app takes it before JACK; an empty ALSA configuration hides it, so that the app's
// ports are JACK ports as on a machine without one. Its output is read as it comes; the reader,
// declared first, goes after the app has quit.
struct WindowApp {
    std::unique_ptr<OutputReader> output;
    ChildProcess process;
};

enum class WindowStart { Up, NoWindow, Failed };

// Starts the app and waits for its audio to run (90 s at most: a busy machine's start is slow).
// Where it did not come up, `why` says so with its output: NoWindow where this machine has no
// SDL window with OpenGL ES on Xvfb, Failed otherwise.
WindowStart startWindowApp(WindowApp& app, const XvfbTestDisplay& x, const JackTestServer& jack, TempDir& dir,
                           const std::string& size, std::string& why)
{
    dir.write("alsa.conf", "");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = std::string("no pipe for the app's output: ") + std::strerror(errno);
        return WindowStart::Failed;
    }
    ChildSpec spec;
    spec.argv = {TESSARO_APP_PATH, "--documents", dir.file("documents"), "--caches", dir.file("caches"),
                 "--resources", TESSARO_BUNDLE_DIR, "--size", size};
    spec.setEnv = {{"DISPLAY", x.display()}, {"SDL_VIDEODRIVER", "x11"}, {"ALSA_CONFIG_PATH", dir.file("alsa.conf")}};
    spec.setEnv.emplace_back("JACK_DEFAULT_SERVER", jack.name()); // the test's server, whatever the rest says
    spec.setEnv.emplace_back("ASAN_OPTIONS", windowRunAsanOptions());
    spec.setEnv.emplace_back("XDG_RUNTIME_DIR", windowRunRuntimeDir(dir.path()));
    spec.outputFd = fds[1];
    app.output = std::make_unique<OutputReader>(fds[0]);
    const bool started = app.process.start(spec);
    close(fds[1]);
    if (!started) {
        why = app.process.why();
        return WindowStart::Failed;
    }
    if (app.output->waitFor("startIO> Start Output AudioUnit\n", std::chrono::seconds(90)))
        return WindowStart::Up;
    app.process.stop();
    why = app.output->text();
    if (why.find("cannot open the display") != std::string::npos ||
        why.find("cannot open the window") != std::string::npos || why.find("OpenGL ES") != std::string::npos)
        return WindowStart::NoWindow;
    why = "the app did not start within 90 s:\n" + why;
    return WindowStart::Failed;
}

// In a test: starts the app as startWindowApp does, skipping or failing the test where it did not
// come up, and names its output reader `output` and its process `process`.
#define START_WINDOW_APP(app, x, jack, dir, size)                                                       \
    WindowApp app;                                                                                       \
    {                                                                                                    \
        std::string why_;                                                                                \
        switch (startWindowApp(app, x, jack, dir, size, why_)) {                                         \
        case WindowStart::NoWindow: GTEST_SKIP() << "no SDL window with OpenGL ES on Xvfb here: " << why_; \
        case WindowStart::Failed: FAIL() << why_;                                                         \
        case WindowStart::Up: break;                                                                     \
        }                                                                                                \
    }                                                                                                    \
    OutputReader& output = *app.output;                                                                  \
    ChildProcess& process = app.process

TEST(JackWindowRun, KeyboardClickSendsItsNoteWithVelocity100OnceSendVelocityIsOff)
{
    // ---- where the clicks go, from a headless launch ----
    WindowPlaces places;
    takeWindowPlaces(places);
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
        return;

    // ---- the servers and the tools ----
    JackTestServer jack;
    if (!jack.running())
        GTEST_SKIP() << "no JACK server could be started here: " << jack.why();
    XvfbTestDisplay x(1400, 1100);
    if (!x.running())
        GTEST_SKIP() << "no private X server: " << x.why() << " (scripts/setup-deps.sh installs xvfb)";
    auto xdotool = [&](const std::vector<std::string>& args, std::string& out) {
        return x.xdotool(args, out, std::chrono::seconds(20));
    };
    std::string said;
    if (xdotool({"version"}, said) != 0)
        GTEST_SKIP() << "xdotool cannot be run here (scripts/setup-deps.sh installs it)";

    // A server that has only just come up may refuse a client for a while on a busy machine: each
    // try waits for the next change in JACK (a cycle, or its files in /dev/shm while it settles).
    ChangeWait jackChanges;
    jackChanges.watchFolder("/dev/shm");
    const JackCycleWatch cycles(jackChanges);
    std::string reason;
    std::unique_ptr<MidiInBackend> readerBackend;
    jackChanges.until(std::chrono::seconds(30), [&] {
        readerBackend = createRtMidiIn("Reader", MidiSystemApi::JackOnly, reason);
        return readerBackend != nullptr;
    });
    ASSERT_TRUE(readerBackend) << reason;
    MidiInput reader(std::move(readerBackend), "");

    // ---- the app in its window ----
    TempDir dir;
    std::filesystem::create_directories(dir.file("documents/presets"));
    START_WINDOW_APP(app, x, jack, dir, std::to_string(places.width) + "x" + std::to_string(places.height));

    // The window once mapped: xdotool's --sync waits for it.
    std::string window;
    ASSERT_EQ(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Tessaro$"}, window), 0)
        << "no visible window named Tessaro\n" << output.text();
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << output.text();
    ASSERT_TRUE(jackChanges.until(std::chrono::seconds(20), [&] { return reader.reopenPortByName("Tessaro [virtual]", "from-tessaro") >= 0; }))
        << "the app's virtual output never appeared in JACK: " << reader.lastError() << "\n" << output.text();

    // A click on a button at window point p.
    auto click = [&](Point p) {
        std::string ignored;
        return xdotool({"mousemove", "--window", window, std::to_string(std::lround(p.x)),
                        std::to_string(std::lround(p.y)), "click", "1"},
                       ignored) == 0;
    };
    std::vector<MidiMessage> heard;
    // Reads what arrives until a message with `status` for the key's note is among it.
    auto hear = [&](int status, std::chrono::milliseconds limit) {
        return jackChanges.until(limit, [&] {
            MidiMessage buf[64];
            const int n = reader.readMessages(buf, 64);
            heard.insert(heard.end(), buf, buf + n);
            for (const MidiMessage& m : heard)
                if (m.status == status && m.data1 == places.note)
                    return true;
            return false;
        });
    };
    auto notesHeard = [&] {
        std::vector<MidiMessage> notes;
        for (const MidiMessage& m : heard)
            if (isNote(m))
                notes.push_back(m);
        return notes;
    };
    // The key pressed, held until its note on is read, then released and its note off read.
    // A connection new to JACK takes effect a cycle or more after it is made, and a loaded server
    // may lose a message on its way: a key stroke whose note on or note off is not read counts
    // for nothing and is played again, three strokes at most. False when none was read whole.
    auto playKey = [&] {
        for (int stroke = 0; stroke < 3; ++stroke) {
            heard.clear();
            std::string ignored;
            if (xdotool({"mousemove", "--window", window, std::to_string(std::lround(places.key.x)),
                         std::to_string(std::lround(places.key.y)), "mousedown", "1"},
                        ignored) != 0)
                return false;
            const bool on = hear(0x90, std::chrono::seconds(10));
            if (xdotool({"mouseup", "1"}, ignored) != 0)
                return false;
            if (hear(0x80, std::chrono::seconds(10)) && on && notesHeard()[0].status == 0x90)
                return true;
        }
        return false;
    };

    // ---- a click with "send velocity" on: the velocity of the place clicked ----
    ASSERT_TRUE(playKey()) << "no note on and off read after three key strokes; read" << describe(heard) << "\n"
                           << output.text();
    std::vector<MidiMessage> notes = notesHeard();
    ASSERT_GE(notes.size(), 2u) << describe(heard);
    EXPECT_EQ(notes[0].status, 0x90);
    EXPECT_EQ(notes[0].data1, places.note);
    EXPECT_EQ(notes[0].data2, places.keyVelocity);
    EXPECT_EQ(notes[1].status, 0x80);
    EXPECT_EQ(notes[1].data1, places.note);

    // ---- "send velocity" off on the setup page, back to the first page, the same click ----
    // A page shows from the frame after its tab's release, and a loaded machine may take a
    // while per frame: each click waits for what it leaves in the configuration file, which is
    // saved at every release on the tab bar and at every change on the setup page.
    const std::string config = dir.file("documents/global.config");
    auto savedStamp = [&] {
        struct stat st {};
        if (stat(config.c_str(), &st) != 0)
            return std::pair<long long, long long>{-1, -1};
        return std::pair<long long, long long>{static_cast<long long>(st.st_ino),
                                               st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    };
    // The configuration is written by rename into the documents folder.
    ChangeWait documentsChanges;
    documentsChanges.watchFolder(dir.file("documents"));
    auto clickTab = [&](Point p) {
        const auto before = savedStamp();
        return click(p) && documentsChanges.until(std::chrono::seconds(20), [&] { return savedStamp() != before; });
    };
    heard.clear();
    ASSERT_TRUE(clickTab(places.setupTab)) << "the configuration was not saved after the setup tab's click";
    ASSERT_TRUE(click(places.sendVelocity));
    ASSERT_TRUE(documentsChanges.until(std::chrono::seconds(20), [&] {
        return dir.read("documents/global.config").find("\nmidiSendVel = 0\n") != std::string::npos;
    })) << "\"send velocity\" was not switched off:\n" << dir.read("documents/global.config");
    ASSERT_TRUE(clickTab(places.firstTab)) << "the configuration was not saved after the first tab's click";
    ASSERT_TRUE(playKey()) << "no note on and off read after three key strokes; read" << describe(heard) << "\n"
                           << output.text();
    notes = notesHeard();
    ASSERT_EQ(notes.size(), 2u) << describe(heard);
    // Note on and note off on channel 1, the note off with velocity 0.
    EXPECT_EQ(notes[0].status, 0x90);
    EXPECT_EQ(notes[0].data1, places.note);
    EXPECT_EQ(notes[0].data2, 100);
    EXPECT_EQ(notes[1].status, 0x80);
    EXPECT_EQ(notes[1].data1, places.note);
    EXPECT_EQ(notes[1].data2, 0);

    // The key held down when SIGTERM comes, with no output chosen: the app quits in order, and
    // the program reading its virtual output gets the note off before the port goes.
    // As in playKey, a stroke whose note on is not read is lifted and played again.
    std::string ignored;
    bool held = false;
    for (int stroke = 0; stroke < 3 && !held; ++stroke) {
        heard.clear();
        ASSERT_EQ(xdotool({"mousemove", "--window", window, std::to_string(std::lround(places.key.x)),
                           std::to_string(std::lround(places.key.y)), "mousedown", "1"},
                          ignored),
                  0);
        held = hear(0x90, std::chrono::seconds(10));
        if (!held) {
            ASSERT_EQ(xdotool({"mouseup", "1"}, ignored), 0);
            hear(0x80, std::chrono::seconds(10));
        }
    }
    ASSERT_TRUE(held) << "no note on read for the held key after three strokes; read" << describe(heard) << "\n"
                      << output.text();
    process.stop(std::chrono::seconds(20));
    ASSERT_TRUE(WIFEXITED(process.status())) << output.text();
    EXPECT_EQ(WEXITSTATUS(process.status()), 0) << output.text();
    EXPECT_TRUE(hear(0x80, std::chrono::seconds(20)))
        << "the held key's note off never came out of the virtual output; read" << describe(heard) << "\n"
        << output.text();
    xdotool({"mouseup", "1"}, ignored);
}

// A synth program on the JACK server is the saved MIDI output; the musician holds a key of the
// on-screen keyboard down while it sounds there, and the app gets SIGTERM: it quits in order,
// and the synth gets the key's note off before the app's port to it goes. The synth listens as
// synths do (JackMidiEar); a second program connected by hand to the app's virtual output (the
// port the choice connects to the synth) stands in for it where the synth's client was passed
// over for a cycle on the busy machine.
TEST(JackWindowRun, AKeyHeldAtSigtermGetsItsNoteOffOnTheChosenOutput)
{
    WindowPlaces places;
    takeWindowPlaces(places);
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
        return;

    JackTestServer jack;
    if (!jack.running())
        GTEST_SKIP() << "no JACK server could be started here: " << jack.why();
    XvfbTestDisplay x(1400, 1100);
    if (!x.running())
        GTEST_SKIP() << "no private X server: " << x.why() << " (scripts/setup-deps.sh installs xvfb)";
    std::string said;
    if (x.xdotool({"version"}, said, std::chrono::seconds(20)) != 0)
        GTEST_SKIP() << "xdotool cannot be run here (scripts/setup-deps.sh installs it)";

    ChangeWait jackChanges;
    jackChanges.watchFolder("/dev/shm");
    const JackCycleWatch cycles(jackChanges);
    JackMidiEar synth("Synth", "in");
    ASSERT_TRUE(synth.running()) << synth.why();
    JackMidiEar twin("Twin", "in");
    ASSERT_TRUE(twin.running()) << twin.why();
    const std::string synthPort = synth.portName();

    TempDir dir;
    std::filesystem::create_directories(dir.file("documents/presets"));
    dir.write("documents/global.config", "currentMidiOutput = \"" + synthPort + "\"\n");
    START_WINDOW_APP(app, x, jack, dir, std::to_string(places.width) + "x" + std::to_string(places.height));
    ASSERT_EQ(output.text().find("cannot open"), std::string::npos) << output.text();
    // The saved output opened: the synth's port is connected to the app's.
    {
        jack_status_t status{};
        jack_client_t* probe = jack_client_open(jackTestClientName("probe").c_str(), JackNoStartServer, &status);
        ASSERT_NE(probe, nullptr);
        const bool connected = jackChanges.until(std::chrono::seconds(30), [&] {
            jack_port_t* port = jack_port_by_name(probe, synthPort.c_str());
            return port && jack_port_connected(port) > 0;
        });
        jack_client_close(probe);
        ASSERT_TRUE(connected) << "the saved output was not opened:\n" << output.text();
    }
    std::string window;
    ASSERT_EQ(x.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Tessaro$"}, window, std::chrono::seconds(20)), 0)
        << "no visible window named Tessaro\n" << output.text();
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << output.text();
    ASSERT_TRUE(twin.listenTo("Tessaro \\[virtual\\]$")) << "the app's virtual output is not there\n"
                                                             << output.text();

    auto count = [&](int kind) {
        int n = 0;
        for (const MidiMessage& m : synth.heard)
            if ((m.status & 0xF0) == kind && m.data1 == places.note)
                ++n;
        return n;
    };
    auto hear = [&](int kind, int atLeast, std::chrono::seconds limit) {
        return jackChanges.until(limit, [&] {
            synth.read();
            return count(kind) >= atLeast;
        });
    };
    // The key pressed and held until the synth has read its note on. A connection new to JACK
    // takes effect a cycle or more after it is made: a stroke whose note on is not read is lifted
    // and played again, three strokes at most.
    bool held = false;
    for (int stroke = 0; stroke < 3 && !held; ++stroke) {
        std::string ignored;
        ASSERT_EQ(x.xdotool({"mousemove", "--window", window, std::to_string(std::lround(places.key.x)),
                             std::to_string(std::lround(places.key.y)), "mousedown", "1"},
                            ignored, std::chrono::seconds(20)),
                  0);
        held = hear(0x90, stroke + 1, std::chrono::seconds(10));
        if (!held) {
            ASSERT_EQ(x.xdotool({"mouseup", "1"}, ignored, std::chrono::seconds(20)), 0);
            hear(0x80, stroke + 1, std::chrono::seconds(10));
        }
    }
    ASSERT_TRUE(held) << "the synth read no note on after three key strokes; read" << synth.describe() << "\n"
                      << output.text();
    synth.read();
    synth.heard.clear();
    twin.read();
    twin.heard.clear();
    const unsigned long missed = synth.missedCycles();

    // SIGTERM with the key down: the app quits in order, and the synth's note ends.
    process.stop(std::chrono::seconds(20));
    ASSERT_TRUE(WIFEXITED(process.status())) << output.text();
    EXPECT_EQ(WEXITSTATUS(process.status()), 0) << output.text();
    jackChanges.until(std::chrono::seconds(20), [&] {
        synth.read();
        twin.read();
        return count(0x80) > 0 || (synth.missedCycles() > missed && twin.count(false, places.note) > 0);
    });
    EXPECT_TRUE(noteOffReached(synth, twin, places.note, missed)) << "\n" << output.text();
    EXPECT_EQ(std::max(count(0x80), twin.count(false, places.note)), 1) << synth.describe() << " /" << twin.describe();
    std::string ignored;
    x.xdotool({"mouseup", "1"}, ignored, std::chrono::seconds(20));
}

// A JACK program's port is the saved MIDI input, the program holds a note through it, and the
// server is killed as a crash would end it: the setup page says so without Refresh, with the
// line that tells how long it took on the app's own clock, and the list shows "Off" in the same
// step (the configuration the app saves when it quits shows it). How soon is a figure for
// bench/jack_gone_bench, which prints it over many runs; here each wait only guards against a
// hang, long enough for a sanitizer build on two busy cores.
TEST(JackServerGoneRun, TheSetupPageSaysSoAndShowsOff)
{
    JackTestServer jack;
    if (!jack.running())
        GTEST_SKIP() << "no JACK server could be started here: " << jack.why();
    XvfbTestDisplay x(1100, 900);
    if (!x.running())
        GTEST_SKIP() << "no private X server: " << x.why() << " (scripts/setup-deps.sh installs xvfb)";

    std::string reason;
    std::unique_ptr<MidiOutput> keys = openVirtual<MidiOutput>("Keys", "Keys out", reason);
    ASSERT_TRUE(keys) << reason;
    const std::string keysPort = "Keys:Keys out";

    TempDir dir;
    std::filesystem::create_directories(dir.file("documents/presets"));
    dir.write("documents/global.config", "currentMidiInput = \"" + keysPort + "\"\n");
    START_WINDOW_APP(app, x, jack, dir, "1024x768");
    ASSERT_EQ(output.text().find("cannot open"), std::string::npos) << output.text();

    // The saved port opened: the app's input is connected to the keyboard's port.
    {
        jack_status_t status{};
        jack_client_t* probe = jack_client_open(jackTestClientName("probe").c_str(), JackNoStartServer, &status);
        ASSERT_NE(probe, nullptr);
        ChangeWait jackChanges;
        const JackCycleWatch cycles(jackChanges);
        const bool connected = jackChanges.until(std::chrono::seconds(60), [&] {
            jack_port_t* port = jack_port_by_name(probe, keysPort.c_str());
            return port && jack_port_connected(port) > 0;
        });
        jack_client_close(probe);
        ASSERT_TRUE(connected) << "the saved port was not opened:\n" << output.text();
    }
    // The keyboard holds a note through the connection.
    const uint8_t noteOn[3] = {0x90, 60, 100};
    ASSERT_TRUE(keys->send(noteOn, 3)) << keys->lastError();
    keys->flush();

    const std::string gone = "MIDI input: \"" + keysPort + "\" has gone: the JACK server is not running\n";
    const std::string saidAfter = "MIDI input: the page said so ";
    const std::string ownMark = " s of it the app's own";
    jack.kill();
    ASSERT_TRUE(output.waitFor(gone, std::chrono::seconds(60))) << "the server's end was not told:\n" << output.text();
    // The page's message and its time, as the app measured it (printed, not bounded here).
    ASSERT_TRUE(output.waitFor(ownMark, std::chrono::seconds(60))) << output.text();
    const std::string text = output.text();
    const std::size_t at = text.find(saidAfter, text.find(gone));
    ASSERT_NE(at, std::string::npos) << text;
    const double seconds = std::strtod(text.c_str() + at + saidAfter.size(), nullptr);
    EXPECT_GE(seconds, 0.0) << text;
    std::printf("the server's end was shown %.3f s after JACK told the app\n", seconds);
    keys.reset(); // the keyboard's client belonged to the dead server

    // SIGTERM quits in order, saving the configuration: the list shows "Off".
    process.stop(std::chrono::seconds(60));
    ASSERT_TRUE(WIFEXITED(process.status())) << output.text();
    EXPECT_EQ(WEXITSTATUS(process.status()), 0) << output.text();
    EXPECT_NE(dir.read("documents/global.config").find("currentMidiInput = 'Off'\n"), std::string::npos)
        << dir.read("documents/global.config");
}

} // namespace

#endif // TESSARO_APP_PATH
