// Loads timbres into the table's slots: from the private cache when it holds the timbre,
// else from its source WAV (tanh and FFT band-limiting into eight levels), writing the
// cache for the next time.
//
// Paths: source  <documents>/categories/<category>/<name>.wav
//                <documents>/categories/<name>.wav          for "<uncategorized>"
//        cache   <caches>/_munged/<timbreCacheFileName(category, name)>
//
// Threads: main thread only (never the audio thread: a conversion takes milliseconds and
// reads files). The audio thread keeps reading the table while a slot is replaced; the
// slot is built in a private buffer first and copied in one pass.
#pragma once

#include "dsp/TimbreFinder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Load states of a slot.
constexpr int kTimbreStateMissing = 0;
constexpr int kTimbreStateError = 1;
constexpr int kTimbreStateLoaded = 2;

class TimbreLoader {
public:
    // Both roots end in "/".
    TimbreLoader(std::string documentsRoot, std::string cachesRoot);
    ~TimbreLoader();

    // The lookup of names (the timbre list widget, once it exists). nullptr, the default,
    // lists the documents folder's "categories" folder. The finder is not owned.
    void setFinder(const TimbreFinder* finder);

    // Creates the cache folder when missing. Call once before a batch of loadSlot calls.
    void prepare();

    // Loads the timbre `name` into table slot `slot` (0..8) at every level and returns
    // the load state: kTimbreStateLoaded, kTimbreStateMissing (unknown name or missing
    // source; slot zeroed, no message) or kTimbreStateError (the WAV reader rejected
    // the source; slot zeroed, message printed). `categoryFolder` becomes the category
    // name + "/" or stays empty for "<uncategorized>" and unknown names.
    int loadSlot(int slot, const std::string& name, std::string& categoryFolder);

    // Path helpers, for the callers that show or remove files.
    std::string sourcePath(const std::string& category, const std::string& name) const;
    std::string cachePath(const std::string& category, const std::string& name) const;

    const std::string& documentsRoot() const { return _documentsRoot; }
    const std::string& cachesRoot() const { return _cachesRoot; }

private:
    int convertSource(const std::string& path);

    std::string _documentsRoot;
    std::string _cachesRoot;
    const TimbreFinder* _finder = nullptr;
    std::unique_ptr<TimbreFolderFinder> _folderFinder;
    std::vector<float> _work;     // 32768 floats: the source's samples, changed in place
    std::vector<int16_t> _levels; // one slot at eight levels, the cache layout
};
