// The timbre loader: cache hit, or source WAV converted into eight levels and cached.
#include "dsp/TimbreLoader.h"

#include "dsp/TimbreCache.h"
#include "dsp/TimbreConverter.h"
#include "dsp/TimbreTable.h"
#include "dsp/wavFile.h"
#include "util/FileSystem.h"
#include "util/PlainFile.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

constexpr int kWorkSamples = 32768; // source samples read at most
constexpr const char* kCacheFolder = "_munged";

// A plain file only, opened without blocking: a FIFO named like a sound would stop the loader.
bool canOpenForReading(const std::string& path)
{
    const int fd = openPlainFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

TimbreLoader::TimbreLoader(std::string documentsRoot, std::string cachesRoot)
    : _documentsRoot(std::move(documentsRoot)), _cachesRoot(std::move(cachesRoot)),
      _folderFinder(std::make_unique<TimbreFolderFinder>(_documentsRoot + "categories")),
      _work(kWorkSamples), _levels(kTimbreSlotSamples)
{
}

TimbreLoader::~TimbreLoader() = default;

void TimbreLoader::setFinder(const TimbreFinder* finder)
{
    _finder = finder;
}

void TimbreLoader::prepare()
{
    makeDirectoriesAtPath(_cachesRoot + kCacheFolder, 0);
}

std::string TimbreLoader::sourcePath(const std::string& category, const std::string& name) const
{
    if (category == kUncategorizedTimbres)
        return _documentsRoot + "categories/" + name + ".wav";
    return _documentsRoot + "categories/" + category + "/" + name + ".wav";
}

std::string TimbreLoader::cachePath(const std::string& category, const std::string& name) const
{
    return _cachesRoot + kCacheFolder + "/" + timbreCacheFileName(category, name);
}

int TimbreLoader::loadSlot(int slot, const std::string& name, std::string& categoryFolder)
{
    assert(slot >= 0 && slot < kTimbreSilentSlot);
    categoryFolder.clear();

    std::string category;
    const TimbreFinder& finder = _finder ? *_finder : *_folderFinder;
    if (!finder.findTimbre(name, category)) {
        clearTimbreSlot(slot);
        return kTimbreStateMissing;
    }
    if (category != kUncategorizedTimbres)
        categoryFolder = category + "/";

    const std::string cache = cachePath(category, name);
    switch (readTimbreCache(cache, _levels.data())) {
    case TimbreCacheStatus::Loaded:
        storeTimbreSlot(slot, _levels.data());
        return kTimbreStateLoaded;
    case TimbreCacheStatus::Damaged:
        // A short or stale file would otherwise be trusted forever: rebuild it.
        discardTimbreCache(cache);
        break;
    case TimbreCacheStatus::Missing:
        break;
    }

    const std::string source = sourcePath(category, name);
    if (!canOpenForReading(source)) {
        clearTimbreSlot(slot);
        return kTimbreStateMissing;
    }
    const int state = convertSource(source);
    if (state != kTimbreStateLoaded) {
        clearTimbreSlot(slot);
        return state;
    }
    storeTimbreSlot(slot, _levels.data());
    writeTimbreCache(cache, _levels.data()); // a cache that cannot be written is skipped
    return kTimbreStateLoaded;
}

// Reads the source into the work buffer and converts it into _levels.
int TimbreLoader::convertSource(const std::string& path)
{
    std::fill(_work.begin(), _work.end(), 0.0f);
    try {
        WavReadFile wav(path);
        const int count = std::clamp(wav.frameCount(), 0, kWorkSamples);
        wav.readFloats(_work.data(), count);
    } catch (const std::exception& e) {
        std::printf("Synth: error while loading timbre file %s (%s)\n", path.c_str(), e.what());
        std::fflush(stdout);
        return kTimbreStateError;
    }
    convertTimbreFrames(_work.data(), _levels.data());
    return kTimbreStateLoaded;
}
