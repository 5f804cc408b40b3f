// Fuzzes the project reader: any bytes as the undo snapshot. A snapshot that was read must
// write a text that reads back to the same text.
#include "ScratchFolder.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/ProjectFile.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "ui/AutoRelease.h"
#include "util/Mutex.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
FourTrack* makeFourTrack()
{
    FourTrack* ft = new FourTrack(ViewRect{}, scratchFolder("tessaro-project-fuzz") + "/", nullptr, nullptr);
    for (int i = 0; i < FourTrack::kNumTracks; ++i)
        ft->addTrack(new Track(i));
    ft->setTimeline(new Timeline(ft));
    ft->showAlert = nullptr;
    return ft;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FourTrack* ft = makeFourTrack();
    const std::string snapshot = ft->workingFolder() + "/project.backup";
    FILE* f = std::fopen(snapshot.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static Mutex engineLock;
    const bool read = ft->undo();
    // The clips each load let go of are freed, as the app's frame does.
    AutoRelease::sweep(engineLock);
    if (!read)
        return 0;
    const std::string first = projectText(*ft);
    if (!saveProject(*ft, kSnapshotName) || !ft->undo() || projectText(*ft) != first)
        std::abort();
    AutoRelease::sweep(engineLock);
    return 0;
}
