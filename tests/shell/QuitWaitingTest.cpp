// A window closed while a user file runs on the desktop's main thread: the file stops as
// "the app is quitting", and the close stays in SDL's queue for the loop, which then ends the
// program in order. (The check remembers a quit it has seen for the rest of the process, so this
// is its only test.)
#include "app/SlowPresetText.h"
#include "patches/LuaState.h"
#include "shell/SdlShell.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

TEST(QuitWaiting, AWindowCloseStopsTheRunningFileAndStaysQueuedForTheLoop)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    lua_State* L = createLuaState();
    ASSERT_NE(L, nullptr);
    setLuaStopCheck(&quitWaiting);

    // Nothing waiting: a file runs as usual.
    EXPECT_TRUE(runLuaText(L, "preset = { name = 'Before' }", "before.preset", "preset"));

    // The window manager's close, as SDL queues it when the user clicks the close box.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = 1;
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();

    std::string error;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool ran = runLuaText(L, kSlowPresetText, "slow.preset", "preset", &error);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    setLuaStopCheck(nullptr);
    closeLuaState(L);

    EXPECT_FALSE(ran);
    // Stopped by the close, not by the file's own limits (instructions that each cost much keep
    // it running past the check's first look at the queue).
    EXPECT_EQ(error, "Not read, the app is quitting: slow.preset");
    // The close is still there for the loop to act on.
    SDL_Event queued{};
    EXPECT_EQ(SDL_PeepEvents(&queued, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT), 1);
    EXPECT_EQ(queued.window.event, SDL_WINDOWEVENT_CLOSE);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
