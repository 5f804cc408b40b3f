// The timbre loader: cache hits and rebuilds, missing and corrupt sources, cache names,
// and the tables it stores.
#include "dsp/TimbreCache.h"
#include "dsp/TimbreConverter.h"
#include "dsp/TimbreLoader.h"
#include "dsp/TimbreTable.h"
#include "dsp/wavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {


// Each test gets its own docs/categories and caches under a temporary folder, and a loader pointed
// at them.
class TimbreLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name plus the process id keeps tests and parallel runs apart.
        _root = fs::temp_directory_path() /
                ("tessaro_timbres_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root / "docs" / "categories");
        fs::create_directories(_root / "caches");
        // Both roots end in a slash. The sourcePath checks below show sources at
        // docs/categories/[category/]name.wav.
        _loader = std::make_unique<TimbreLoader>((_root / "docs").string() + "/",
                                                 (_root / "caches").string() + "/");
        // prepare runs before any loadSlot, here and for the second loader in the unwritable-cache
        // test.
        _loader->prepare();
    }
    void TearDown() override { fs::remove_all(_root); }

    // Writes a 16-frame timbre; sample(frame, i) gives the value in -1..1.
    fs::path writeTimbre(const std::string& category, const std::string& name,
                         const std::function<float(int, int)>& sample, int frames = kTimbreSourceFrames)
    {
        // An empty category writes straight into categories, where uncategorized timbres are
        // found.
        fs::path folder = _root / "docs" / "categories";
        if (!category.empty())
            folder /= category;
        fs::create_directories(folder);
        const fs::path path = folder / (name + ".wav");
        // One cycle per frame. Passing fewer than kTimbreSourceFrames frames makes a short source.
        std::vector<float> data(frames * kTimbreCycle);
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < kTimbreCycle; ++i)
                data[f * kTimbreCycle + i] = sample(f, i);
        // The file is written as 16-bit mono at 44100, so expected level-0 values must quantize
        // the same way.
        WavOutFile wav(path.string(), 44100, 16, 1);
        wav.writeFloats(data.data(), int(data.size()));
        return path;
    }

    // Cache files live in the _munged subfolder of the cache root.
    fs::path cacheFile(const std::string& file) const { return _root / "caches" / "_munged" / file; }

    // Slots belong to the process-wide table, not to the loader, so tests read them through
    // fetchTimbreSlot.
    std::vector<int16_t> slot(int s) const
    {
        std::vector<int16_t> out(kTimbreSlotSamples);
        fetchTimbreSlot(s, out.data());
        return out;
    }

    // A known non-zero fill lets a test tell whether loadSlot overwrote or cleared the slot.
    static void fillSlot(int s, int16_t value)
    {
        std::vector<int16_t> v(kTimbreSlotSamples, value);
        storeTimbreSlot(s, v.data());
    }

    static bool allZero(const std::vector<int16_t>& v)
    {
        for (int16_t x : v)
            if (x != 0)
                return false;
        return true;
    }

    fs::path _root;
    std::unique_ptr<TimbreLoader> _loader;
};

// A 0.5 sine with 1, 2 or 3 cycles per frame, chosen by frame % 3, so that neighbouring frames
// differ.
float sine(int frame, int i)
{
    return float(0.5 * std::sin(2 * 3.14159265358979 * (1 + frame % 3) * i / kTimbreCycle));
}

} // namespace

TEST_F(TimbreLoaderTest, ConvertsTheSourceAndWritesAnExactCache)
{
    writeTimbre("Pads", "Sine", sine);
    // The stale value shows that loadSlot overwrites its folder output.
    std::string folder = "stale";
    EXPECT_EQ(_loader->loadSlot(0, "Sine", folder), kTimbreStateLoaded);
    EXPECT_EQ(folder, "Pads/");
    ASSERT_TRUE(fs::is_regular_file(cacheFile("Pads_Sine.tbl")));
    EXPECT_EQ(fs::file_size(cacheFile("Pads_Sine.tbl")), 278800u);
    // A successful write leaves no .tmp file behind.
    EXPECT_FALSE(fs::exists(cacheFile("Pads_Sine.tbl.tmp")));

    // Level 0 is the 16-bit source through tanh; every frame wraps, frame 16 repeats 15.
    const std::vector<int16_t> s = slot(0);
    for (int i : {0, 1, 100, 511, 1023}) {
        // For example, at i = 0 the sine is 0, which truncates to 0 and is stored as
        // timbreSampleFromFloat(0) = 0.
        const float x = float(int(sine(2, i) * 32768.0f)) / 32768.0f; // the writer truncates
        EXPECT_EQ(s[2 * kTimbreFrameSamples + i], timbreSampleFromFloat(x)) << i;
    }
    // In every level and frame, the sample at offset kTimbreCycle repeats the frame's first
    // sample.
    for (int level = 0; level < kTimbreLevels; ++level) {
        const int16_t* l = s.data() + level * kTimbreLevelSamples;
        for (int f = 0; f < kTimbreFrames; ++f)
            EXPECT_EQ(l[f * kTimbreFrameSamples + kTimbreCycle], l[f * kTimbreFrameSamples]);
    }
    const int16_t* level0 = s.data();
    EXPECT_TRUE(std::equal(level0 + 15 * kTimbreFrameSamples, level0 + 16 * kTimbreFrameSamples,
                           level0 + 16 * kTimbreFrameSamples));

    // The cache holds exactly what the table got.
    std::vector<int16_t> cached(kTimbreSlotSamples);
    // The cache is read back through readTimbreCache, apart from the loader, and must match the
    // slot sample for sample.
    ASSERT_EQ(readTimbreCache(cacheFile("Pads_Sine.tbl").string(), cached.data()), TimbreCacheStatus::Loaded);
    EXPECT_EQ(cached, s);
}

TEST_F(TimbreLoaderTest, UsesTheCacheWhenTheSourceIsGone)
{
    const fs::path source = writeTimbre("Pads", "Sine", sine);
    std::string folder;
    ASSERT_EQ(_loader->loadSlot(0, "Sine", folder), kTimbreStateLoaded);
    const std::vector<int16_t> first = slot(0);

    // Keep the name listed (a finder that knows it) but remove the file itself.
    fs::remove(source);
    // The finder keeps Sine known in Pads, so the cache is the only place the table can come from.
    struct Known : TimbreFinder {
        bool findTimbre(const std::string& name, std::string& category) const override
        {
            category = "Pads";
            return name == "Sine";
        }
    } known;
    _loader->setFinder(&known);
    // Filling slot 3 with 7 first makes the equality prove that a real load happened.
    fillSlot(3, 7);
    EXPECT_EQ(_loader->loadSlot(3, "Sine", folder), kTimbreStateLoaded);
    EXPECT_EQ(slot(3), first);
}

TEST_F(TimbreLoaderTest, ATruncatedCacheIsRebuilt)
{
    writeTimbre("Pads", "Sine", sine);
    std::string folder;
    ASSERT_EQ(_loader->loadSlot(0, "Sine", folder), kTimbreStateLoaded);
    const std::vector<int16_t> good = slot(0);
    // The sizes cover an empty file, a partial file and a file one byte short of the full 278800.
    for (uintmax_t size : {uintmax_t(0), uintmax_t(1000), uintmax_t(278799)}) {
        // With the cache unusable, each load must rebuild from the source and rewrite a full-size
        // cache.
        fs::resize_file(cacheFile("Pads_Sine.tbl"), size);
        clearTimbreSlot(1);
        EXPECT_EQ(_loader->loadSlot(1, "Sine", folder), kTimbreStateLoaded) << size;
        EXPECT_EQ(slot(1), good) << size;
        EXPECT_EQ(fs::file_size(cacheFile("Pads_Sine.tbl")), 278800u) << size;
    }
    // An over-long one is not trusted either.
    { std::ofstream(cacheFile("Pads_Sine.tbl"), std::ios::app) << "junk"; }
    // A cache that is too long is rejected and rewritten at the exact size.
    EXPECT_EQ(_loader->loadSlot(1, "Sine", folder), kTimbreStateLoaded);
    EXPECT_EQ(fs::file_size(cacheFile("Pads_Sine.tbl")), 278800u);
}

TEST_F(TimbreLoaderTest, ADamagedCacheWithoutSourceIsDeletedAndTheSlotSilenced)
{
    const fs::path source = writeTimbre("Pads", "Sine", sine);
    std::string folder;
    ASSERT_EQ(_loader->loadSlot(0, "Sine", folder), kTimbreStateLoaded);
    // The cache is damaged and the source removed, so neither can supply the table.
    fs::resize_file(cacheFile("Pads_Sine.tbl"), 5000);
    fs::remove(source);
    writeTimbre("Pads", "Other", sine); // keeps the category listed
    struct Known : TimbreFinder {
        bool findTimbre(const std::string&, std::string& category) const override
        {
            category = "Pads";
            return true;
        }
    } known;
    _loader->setFinder(&known);
    // With no usable cache and no source, the state is missing, the prefilled slot is zeroed, and
    // the damaged cache file is deleted.
    fillSlot(0, 5);
    EXPECT_EQ(_loader->loadSlot(0, "Sine", folder), kTimbreStateMissing);
    EXPECT_TRUE(allZero(slot(0)));
    EXPECT_FALSE(fs::exists(cacheFile("Pads_Sine.tbl")));
}

TEST_F(TimbreLoaderTest, UnknownOrMissingTimbresGiveStateZeroAndSilence)
{
    writeTimbre("Pads", "Sine", sine);
    // An unknown name must reset the folder output to empty.
    std::string folder = "x/";
    fillSlot(2, 9);
    EXPECT_EQ(_loader->loadSlot(2, "NoSuchTimbre", folder), kTimbreStateMissing);
    EXPECT_EQ(folder, "");
    EXPECT_TRUE(allZero(slot(2)));

    // Listed by the lookup, but no file behind it.
    struct Ghost : TimbreFinder {
        bool findTimbre(const std::string&, std::string& category) const override
        {
            category = "Ghosts";
            return true;
        }
    } ghost;
    _loader->setFinder(&ghost);
    fillSlot(2, 9);
    // Stdout is captured because a listed name with no file prints nothing, unlike the corrupt
    // source below.
    testing::internal::CaptureStdout();
    EXPECT_EQ(_loader->loadSlot(2, "Boo", folder), kTimbreStateMissing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(allZero(slot(2)));
    // Names are matched against real file names only: a path in a name finds nothing.
    _loader->setFinder(nullptr);
    EXPECT_EQ(_loader->loadSlot(2, "../Pads/Sine", folder), kTimbreStateMissing);
}

TEST_F(TimbreLoaderTest, ACorruptSourceGivesStateOneWithTheMessage)
{
    // A text file with a .wav name in its own category folder.
    const fs::path path = _root / "docs" / "categories" / "Broken" / "Bad.wav";
    fs::create_directories(path.parent_path());
    { std::ofstream(path) << "this is not a wave file at all"; }
    fillSlot(4, 3);
    std::string folder;
    testing::internal::CaptureStdout();
    EXPECT_EQ(_loader->loadSlot(4, "Bad", folder), kTimbreStateError);
    const std::string out = testing::internal::GetCapturedStdout();
    // The message is the prefix, the source path, and the reader's own error in parentheses,
    // ending in a newline.
    EXPECT_EQ(out, "Synth: error while loading timbre file " + path.string() + " (File \"" + path.string() +
                       "\" is corrupt or not a WAV file)\n");
    // The category is reported even though the load failed.
    EXPECT_EQ(folder, "Broken/");
    EXPECT_TRUE(allZero(slot(4)));
    // A failed source leaves no cache behind.
    EXPECT_FALSE(fs::exists(cacheFile("Broken_Bad.tbl")));
}

TEST_F(TimbreLoaderTest, UncategorizedAndCategorizedPathsAndCacheNames)
{
    // An empty category places Loose at the categories root.
    writeTimbre("", "Loose", sine);
    writeTimbre("Keys", "Tine", sine);
    std::string folder = "x";
    EXPECT_EQ(_loader->loadSlot(0, "Loose", folder), kTimbreStateLoaded);
    // Uncategorized timbres report an empty folder, and their cache name starts with an
    // underscore.
    EXPECT_EQ(folder, "");
    EXPECT_TRUE(fs::exists(cacheFile("_Loose.tbl")));
    EXPECT_EQ(_loader->loadSlot(1, "Tine", folder), kTimbreStateLoaded);
    EXPECT_EQ(folder, "Keys/");
    EXPECT_TRUE(fs::exists(cacheFile("Keys_Tine.tbl")));
    // kUncategorizedTimbres maps to the categories root itself.
    EXPECT_EQ(_loader->sourcePath(kUncategorizedTimbres, "Loose"),
              (_root / "docs" / "categories" / "Loose.wav").string());
    EXPECT_EQ(_loader->sourcePath("Keys", "Tine"), (_root / "docs" / "categories" / "Keys" / "Tine.wav").string());
}

TEST_F(TimbreLoaderTest, CacheNamesNeverCollide)
{
    // "a_b" + "c" and "a" + "b_c" (and the uncategorized "a_b_c") get their own files.
    struct Case {
        std::string category, name, file;
    };
    // Cache names are category_name.tbl with "%" in the category escaped to %25 and "_" to %5F. So
    // "a_b" + "c" gives a%5Fb_c.tbl, while "a" + "b_c" stays a_b_c.tbl, and "100%5F" escapes its
    // "%" to give 100%255F_x.tbl.
    const Case cases[] = {{"a_b", "c", "a%5Fb_c.tbl"},
                          {"a", "b_c", "a_b_c.tbl"},
                          {kUncategorizedTimbres, "a_b_c", "_a_b_c.tbl"},
                          {"100%", "x", "100%25_x.tbl"},
                          {"100%5F", "x", "100%255F_x.tbl"}};
    for (const Case& c : cases)
        EXPECT_EQ(timbreCacheFileName(c.category, c.name), c.file);

    // One cycle here against three below makes the two tables differ.
    writeTimbre("a_b", "c", [](int, int i) { return float(0.5 * std::sin(2 * 3.14159265 * i / 1024)); });
    writeTimbre("a", "b_c", [](int, int i) { return float(0.5 * std::sin(2 * 3.14159265 * 3 * i / 1024)); });
    std::string folder;
    ASSERT_EQ(_loader->loadSlot(0, "c", folder), kTimbreStateLoaded);
    ASSERT_EQ(_loader->loadSlot(1, "b_c", folder), kTimbreStateLoaded);
    // Again from the caches: each timbre keeps its own table.
    const std::vector<int16_t> first = slot(0), second = slot(1);
    ASSERT_NE(first, second);
    // The slots are swapped on the second round, so each name must bring back its own cached
    // table.
    ASSERT_EQ(_loader->loadSlot(1, "c", folder), kTimbreStateLoaded);
    EXPECT_EQ(slot(1), first);
    ASSERT_EQ(_loader->loadSlot(0, "b_c", folder), kTimbreStateLoaded);
    EXPECT_EQ(slot(0), second);
}

TEST_F(TimbreLoaderTest, AnUnwritableCacheIsSkipped)
{
    writeTimbre("Pads", "Sine", sine);
    // A plain file where the cache folder should be makes every cache write fail.
    fs::remove_all(_root / "caches");
    { std::ofstream(_root / "caches") << "a file where the folder should be"; }
    // A new loader is needed because the fixture's loader was prepared while the cache folder was
    // still valid.
    TimbreLoader loader((_root / "docs").string() + "/", (_root / "caches").string() + "/");
    loader.prepare();
    std::string folder;
    // The slot still loads from the source, so a cache that cannot be written does not fail the
    // load.
    EXPECT_EQ(loader.loadSlot(0, "Sine", folder), kTimbreStateLoaded);
    EXPECT_FALSE(allZero(slot(0)));
    // Puts the cache folder back as the fixture laid it out.
    fs::remove(_root / "caches");
    fs::create_directories(_root / "caches");
}

TEST_F(TimbreLoaderTest, ConstantSourceIsRemovedAboveLevelZero)
{
    // A constant source, with no cycle content.
    writeTimbre("Pads", "Dc", [](int, int) { return 0.25f; });
    std::string folder;
    ASSERT_EQ(_loader->loadSlot(0, "Dc", folder), kTimbreStateLoaded);
    const std::vector<int16_t> s = slot(0);
    // Level 0 keeps tanh(0.25) scaled by 32760 and truncated to int16.
    const int16_t expected = int16_t(int(std::tanh(0.25f) * 32760.0f));
    EXPECT_EQ(s[0], expected);
    // The last frame's sample at offset 1024 holds the same value.
    EXPECT_EQ(s[16 * kTimbreFrameSamples + 1024], expected);
    // Every level above 0 is all zeros, so band-limiting removes the constant entirely.
    for (int i = kTimbreLevelSamples; i < kTimbreSlotSamples; ++i)
        ASSERT_EQ(s[i], 0) << i;
}

TEST_F(TimbreLoaderTest, AShortSourceLeavesTheLaterFramesSilent)
{
    // Only 3 source frames are written.
    writeTimbre("Pads", "Short", sine, 3);
    std::string folder;
    ASSERT_EQ(_loader->loadSlot(0, "Short", folder), kTimbreStateLoaded);
    const std::vector<int16_t> s = slot(0);
    // Frame 1, sample 100 is a point of the sine that is not zero.
    EXPECT_NE(s[1 * kTimbreFrameSamples + 100], 0);
    // Frames 3 through the last stored frame stay all zero, the repeated final frame included.
    for (int f = 3; f < kTimbreFrames; ++f)
        for (int i = 0; i < kTimbreFrameSamples; ++i)
            ASSERT_EQ(s[f * kTimbreFrameSamples + i], 0) << f;
}
