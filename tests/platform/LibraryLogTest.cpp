// The libraries' own messages land in the app's log: ALSA's error handler and RtMidi's
// start-up text written to std::cerr.
#include "platform/LibraryLog.h"
#include "platform/SystemLog.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// Each test's log lines are collected in `lines`; the destructor drops the sink and puts back
// ALSA's and SDL's handlers, so the routing ends with the test.
class LibraryLog : public ::testing::Test {
protected:
    LibraryLog()
    {
        // SDL's current output function and its user pointer are kept here so the destructor can
        // restore them.
        SDL_LogGetOutputFunction(&_sdlOutput, &_sdlUser);
        setSystemLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LibraryLog() override
    {
        setSystemLogSink(nullptr);
        snd_lib_error_set_handler(nullptr);
        SDL_LogSetOutputFunction(_sdlOutput, _sdlUser);
    }
    bool logged(const std::string& start, const std::string& part) const
    {
        // rfind(start, 0) == 0 is a prefix test: a line counts only when it begins with `start`
        // and contains `part` anywhere.
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0 && l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    SDL_LogOutputFunction _sdlOutput = nullptr;
    void* _sdlUser = nullptr;
};

TEST_F(LibraryLog, AlsaAndSdlMessagesGoToTheLog)
{
    routeLibraryMessagesToLog();
    snd_seq_t* seq = nullptr;
    // The open must fail, so that ALSA reports an error naming the sequencer through the routed
    // handler.
    ASSERT_LT(snd_seq_open(&seq, "tessaro_no_such_sequencer", SND_SEQ_OPEN_DUPLEX, 0), 0);
    EXPECT_TRUE(logged("ALSA lib ", "tessaro_no_such_sequencer"));
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "no device %d", 7);
    EXPECT_TRUE(logged("SDL ", "no device 7"));
}

TEST_F(LibraryLog, StandardErrorWrittenMeanwhileGoesToTheLogLineByLine)
{
    // Kept to check that StandardErrorToLog restores cerr's buffer when it leaves scope.
    std::streambuf* before = std::cerr.rdbuf();
    {
        StandardErrorToLog toLog("RtMidi");
        std::cerr << "\nMidiInAlsa::initialize: error creating ALSA sequencer client object.\n\n";
    }
    EXPECT_EQ(std::cerr.rdbuf(), before);
    // The written text holds blank lines before and after the message, yet exactly one line is
    // logged, with the given prefix.
    EXPECT_EQ(lines, std::vector<std::string>{"RtMidi: MidiInAlsa::initialize: error creating ALSA sequencer client object."});
}

} // namespace
