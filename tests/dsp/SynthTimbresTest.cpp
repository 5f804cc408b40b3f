// Synth::loadTimbres with the factory timbres, the preview slot, and the sound they make.
#include "EngineTestSupport.h"

#include "dsp/TimbreCache.h"
#include "dsp/TimbreTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace enginetest;

// Factory timbres are read from the build's bundle folder, and SetUp skips every test here when
// that folder is absent.
const fs::path kFactory = fs::path(TESSARO_BUNDLE_DIR) / "assets" / "samples";

// Copies a whole slot out of the shared timbre table so slots can be compared by value. The vector
// is sized to one full slot before the fetch fills it.
std::vector<int16_t> slotData(int slot)
{
    std::vector<int16_t> v(kTimbreSlotSamples);
    fetchTimbreSlot(slot, v.data());
    return v;
}

class SynthTimbres : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp still runs TearDown, and _root is still empty then, which is why
        // TearDown checks it.
        if (!fs::is_directory(kFactory))
            GTEST_SKIP() << "no factory timbres in " << kFactory << " (built with tools off?)";
        // Each test starts from the default rates, whatever an earlier test in the same process
        // left set.
        resetAudioRatesToDefaults();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id in the folder name keep different tests and parallel runs
        // from sharing or deleting each other's files.
        _root = fs::temp_directory_path() /
                ("tessaro_synth_timbres_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // Clears leftovers from an earlier run of the same name, because the copy below has no
        // overwrite option and fails on a file that already exists.
        fs::remove_all(_root);
        fs::create_directories(_root / "docs");
        fs::create_directories(_root / "caches");
        // The factory tree becomes docs/categories, the layout the loader tests also build by
        // hand.
        fs::copy(kFactory, _root / "docs" / "categories", fs::copy_options::recursive);
        // Both folders are given with a trailing slash, the same form TimbreLoader gets in its own
        // tests.
        synth.setTimbreFolders((_root / "docs").string() + "/", (_root / "caches").string() + "/");
    }
    void TearDown() override
    {
        if (!_root.empty())
            fs::remove_all(_root);
    }

    fs::path _root;
    // A fresh Synth is made for each test, but fetchTimbreSlot reads the process-wide table, so
    // slot contents can outlast any one Synth.
    Synth synth;
};

} // namespace

TEST_F(SynthTimbres, DefaultSlotsLoadAndSlotEightCopiesSlotSeven)
{
    synth.loadTimbres();
    const std::string categories[8] = {"Vocal", "Noise", "Saw", "Saw", "Pulse", "Sync", "Basic", "Additive"};
    for (int i = 0; i < 8; ++i) {
        // In the synth's states, 2 marks a loaded slot. The timbre name is printed on failure to
        // show which default broke.
        EXPECT_EQ(synth.timbreLoadStates[i], 2) << synth.timbreNames[i];
        // Categories come back with a trailing slash.
        EXPECT_EQ(synth.timbreCategories[i], categories[i] + "/") << synth.timbreNames[i];
        // Every default leaves a cache file of the full 278800 bytes under caches/_munged, named
        // by timbreCacheFileName.
        EXPECT_EQ(fs::file_size(_root / "caches" / "_munged" / timbreCacheFileName(categories[i], synth.timbreNames[i])),
                  278800u);
    }
    // Slot 8 is the preview slot, and after a plain load it holds a copy of slot 7.
    EXPECT_EQ(slotData(8), slotData(7));
    // Without this check, an all-equal table, for example all zeros, would let the copy check
    // above pass.
    EXPECT_NE(slotData(0), slotData(1));
    // The synth plays from the process-wide table itself, so slotData reads exactly what it
    // sounds.
    EXPECT_EQ(synth.timbreTable, &sharedTimbreTable[0][0][0][0]);

    // The next load reads the caches: the same tables with every source gone.
    const std::vector<int16_t> first = slotData(3);
    // The Saw folder is emptied but kept, so the category still exists while its sources are gone.
    fs::remove_all(_root / "docs" / "categories" / "Saw");
    fs::create_directories(_root / "docs" / "categories" / "Saw");
    // Clearing slot 3 first shows that the next load really refills it from the cache.
    clearTimbreSlot(3);
    struct Listed : TimbreFinder {
        bool findTimbre(const std::string& name, std::string& category) const override
        {
            category = (name == "SawPhase" || name == "SawVost1") ? "Saw" : "Other";
            return true;
        }
    } listed;
    synth.setTimbreFinder(&listed);
    // This name has neither a source nor a cache, so the synth's state for it must be 0.
    synth.timbreNames[4] = "NotThere";
    synth.loadTimbres();
    EXPECT_EQ(synth.timbreLoadStates[3], 2);
    EXPECT_EQ(slotData(3), first);
    EXPECT_EQ(synth.timbreLoadStates[4], 0);
    // listed dies at the end of this body while synth lives on until the fixture ends, so the
    // pointer is dropped here.
    synth.setTimbreFinder(nullptr);
}

TEST_F(SynthTimbres, WithoutFoldersEverySlotIsMissingAndSilent)
{
    // This Synth was never given timbre folders.
    Synth bare;
    bare.loadTimbres();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bare.timbreLoadStates[i], 0);
    const std::vector<int16_t> zeros(kTimbreSlotSamples, 0);
    // The shared table may still hold data from earlier tests, so these zeros show that a failed
    // load clears its slot, slot 8 included.
    EXPECT_EQ(slotData(0), zeros);
    EXPECT_EQ(slotData(8), zeros);
}

TEST_F(SynthTimbres, PreviewLoadsOnlySlotEightAndStopsBackToTheCopy)
{
    synth.loadTimbres();
    const std::vector<int16_t> slot0 = slotData(0), slot7 = slotData(7);

    // PulSync is a name from the factory Sync category.
    synth.startTimbrePreview("PulSync");
    EXPECT_TRUE(synth.previewing.load());
    EXPECT_EQ(synth.timbreLoadStates[8], 2);
    EXPECT_EQ(synth.timbreCategories[8], "Sync/");
    EXPECT_EQ(slotData(8), slotData(5)); // PulSync is slot 5's default too
    EXPECT_EQ(slotData(0), slot0);       // nothing else was touched

    // It plays: one second of preview holds energy and stays small.
    double energy = 0.0;
    float peak = 0.0f;
    // 44100 calls give one second at the default rate.
    for (int n = 0; n < 44100; ++n) {
        float l = 0.0f, r = 0.0f;
        synth.renderTimbrePreview(l, r);
        // The preview is mono: both channels carry the same value.
        ASSERT_EQ(l, r);
        energy += double(l) * l;
        peak = std::max(peak, std::fabs(l));
    }
    // A mean power above 1e-4 means real sound, not just rounding noise.
    EXPECT_GT(energy / 44100.0, 1e-4);
    EXPECT_LT(peak, 0.31f); // 0.15 x two samples at most

    synth.stopTimbrePreview();
    EXPECT_FALSE(synth.previewing.load());
    // After a stop, a full load puts slot 8 back to the copy of slot 7.
    synth.loadTimbres();
    EXPECT_EQ(slotData(8), slot7);
}

TEST_F(SynthTimbres, ANoteThroughTheEngineSoundsFromTheLoadedTable)
{
    synth.mono = false;
    synth.legato = false;
    setPlainPatch(synth);
    synth.ampAdsr.attack = 0.0f;
    synth.ampAdsr.sustain = 0.0f;
    // With every slot cleared, the voice reads an all-zero table, so the first render is exactly
    // silent.
    for (int slot = 0; slot < kTimbreSlots; ++slot)
        clearTimbreSlot(slot);
    synth.noteOn(note(1, 48));
    const auto silent = renderBlocks(synth, 20); // nothing loaded yet: an all-zero table
    double before = 0.0;
    for (float v : silent)
        before += double(v) * v;
    // The note is still held. The voice reads the shared table, so it becomes audible without a
    // new note-on.
    synth.loadTimbres();
    const auto out = renderBlocks(synth, 40);
    double energy = 0.0;
    for (float v : out) {
        // Every sample must be finite before it is summed.
        ASSERT_TRUE(std::isfinite(v));
        energy += double(v) * v;
    }
    EXPECT_GT(energy / out.size(), 1e-4);
    // An exact zero before the load shows that only the table fed the voice.
    EXPECT_EQ(before, 0.0);
}
