// Tests of the modulation matrix's engine side: name tables, resolved cells, row values and routing.
#include "dsp/ModMatrixCells.h"
#include "dsp/ModMatrixRouting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each lookup returns the name's position in its table, or -1 for a name the table lacks. "off"
// sits at position 0 among sources but is no destination name, and the uppercase "LFO" is not
// found.
TEST(ModNames, TablesResolveNamesToPositions)
{
    EXPECT_EQ(modSourceIndex("off"), 0);
    EXPECT_EQ(modSourceIndex("path-width"), 5);
    EXPECT_EQ(modControlIndex("key-pitch"), kModControlKeyPitch);
    EXPECT_EQ(modControlIndex("pencil-angle"), 9);
    EXPECT_EQ(modDestinationIndex("filter-frequency"), 0);
    EXPECT_EQ(modDestinationIndex("pitch-x-semitone"), kModDestPitchX);
    EXPECT_EQ(kModDestinationParams[kModDestPitchX], "vco:pitchX");
    EXPECT_EQ(kModDestinationParams[14], "vol");
    EXPECT_EQ(modDestinationIndex("off"), -1);
    EXPECT_EQ(modSourceIndex("LFO"), -1);
    EXPECT_EQ(modControlIndex(""), -1);
}

// setCell stores a resolved position and returns it. An unknown source or control name stores the
// off position, and an unknown destination stores -1. A missing row or an amount column is
// rejected with -1.
TEST(ModMatrixCells, UnknownNamesCountAsOff)
{
    ModMatrixCells cells;
    EXPECT_EQ(cells.setCell(0, kModColumnSource, "lfo"), kModSourceLfo);
    EXPECT_EQ(cells.setCell(0, kModColumnControl, "velocity"), kModControlVelocity);
    EXPECT_EQ(cells.setCell(0, kModColumnDestination, "volume"), 14);
    EXPECT_EQ(cells.setCell(1, kModColumnSource, "nonsense"), kModSourceOff);
    EXPECT_EQ(cells.setCell(1, kModColumnDestination, "nonsense"), -1);
    EXPECT_EQ(cells.setCell(7, kModColumnSource, "lfo"), -1);     // no such row
    EXPECT_EQ(cells.setCell(0, kModColumnAmount1, "lfo"), -1);    // not a name column
    cells.setAmounts(0, 1.0f, 0.25f);

    // readRows copies every row's resolved cells and amounts into the plain structs that
    // modRowValue and routeModMatrix read.
    ModMatrixRow rows[kNumModRows];
    cells.readRows(rows);
    EXPECT_EQ(rows[0].source, kModSourceLfo);
    EXPECT_EQ(rows[0].control, kModControlVelocity);
    EXPECT_EQ(rows[0].destination, 14);
    EXPECT_FLOAT_EQ(rows[0].amount1, 1.0f);
    EXPECT_FLOAT_EQ(rows[0].amount2, 0.25f);
    EXPECT_EQ(rows[1].destination, -1);
    EXPECT_EQ(rows[3].destination, -1); // untouched rows are off
}

// One matrix row evaluated alone: w1 and w2 are the stored amounts, and s and c are the source and
// control values passed to modRowValue.
struct RowCase {
    const char* what;
    int source;
    int control;
    float w1;
    float w2;
    float s;
    float c;
    float expected;
};

TEST(ModMatrixRouting, RowValues)
{
    const RowCase cases[] = {
        {"lfo alone, A1 = 1: raw source", kModSourceLfo, kModControlOff, 1.0f, 0.5f, 0.7f, 0.0f, 0.7f},
        {"source alone, A1 = -1", kModSourceMod, kModControlOff, 0.0f, 0.5f, 0.4f, 0.0f, -0.4f},
        {"source alone, w1 0.5 is no modulation", kModSourceMod, kModControlOff, 0.5f, 1.0f, 0.4f, 0.9f, 0.0f},
        {"control alone: C x A2", kModSourceOff, kModControlVelocity, 0.5f, 1.0f, 0.0f, 0.8f, 0.8f},
        {"control alone, A2 = 0.5", kModSourceOff, kModControlVelocity, 0.0f, 0.75f, 0.0f, 0.8f, 0.4f},
        {"both, A2 = 0: plain source", kModSourceLfo, kModControlVelocity, 1.0f, 0.5f, 0.6f, 0.3f, 0.6f},
        {"both, A2 = 1: source x control", kModSourceLfo, kModControlVelocity, 1.0f, 1.0f, 0.6f, 0.3f, 0.18f},
        {"both, A2 = -1: source x (2 - control)", kModSourceLfo, kModControlVelocity, 1.0f, 0.0f, 0.5f, 0.5f, 0.75f},
        {"neither", kModSourceOff, kModControlOff, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f},
    };
    for (const RowCase& c : cases) {
        ModMatrixRow row;
        row.source = c.source;
        row.control = c.control;
        row.destination = 0;
        row.amount1 = c.w1;
        row.amount2 = c.w2;
        EXPECT_NEAR(modRowValue(row, c.s, c.c), c.expected, 1e-6f) << c.what;
    }
}

// Rows aimed at the same destination add per voice. With lfo 0.1(v+1) and velocity 0.25v, voice 2
// gets 0.3 + 0.5 = 0.8 at destination 0. Row 3 with w1 = 0 inverts the lfo at destination 9, row 2
// reaches nothing, and pitch X carries each voice's bend though no row names it.
TEST(ModMatrixRouting, RowsSumPerVoiceAndBendAlwaysReachesPitchX)
{
    ModVoiceInputs in[kNumModVoices];
    for (int v = 0; v < kNumModVoices; ++v) {
        in[v].source[kModSourceLfo] = 0.1f * static_cast<float>(v + 1);
        in[v].control[kModControlVelocity] = 0.25f * static_cast<float>(v);
    }
    const float bend[kNumModVoices] = {0.0f, 0.5f, -1.0f, 0.25f};

    ModMatrixRow rows[kNumModRows];
    rows[0] = {kModSourceLfo, kModControlOff, 0, 1.0f, 0.5f};        // lfo -> cutoff
    rows[1] = {kModSourceOff, kModControlVelocity, 0, 0.5f, 1.0f};   // velocity -> cutoff
    rows[2] = {kModSourceLfo, kModControlOff, -1, 1.0f, 0.5f};       // destination off
    rows[3] = {kModSourceLfo, kModControlOff, 9, 0.0f, 0.5f};        // -lfo -> lfo-rate

    ModOffsets out;
    routeModMatrix(rows, in, bend, out);
    for (int v = 0; v < kNumModVoices; ++v) {
        EXPECT_NEAR(out.offset[0][v], in[v].source[kModSourceLfo] + in[v].control[kModControlVelocity], 1e-6f);
        EXPECT_NEAR(out.offset[9][v], -in[v].source[kModSourceLfo], 1e-6f);
        EXPECT_FLOAT_EQ(out.offset[kModDestPitchX][v], bend[v]);
    }
    int modulatedCount = 0;
    for (bool m : out.modulated)
        modulatedCount += m ? 1 : 0;
    // Exactly three destinations are flagged: the two that rows reach, plus pitch X from the bend.
    EXPECT_EQ(modulatedCount, 3);
    EXPECT_TRUE(out.modulated[0]);
    EXPECT_TRUE(out.modulated[9]);
    EXPECT_TRUE(out.modulated[kModDestPitchX]);

    // All rows off: only the bend route.
    ModMatrixRow offRows[kNumModRows];
    // Default-built rows are off, so only the bend route remains; voice 2's pitch-X offset is its
    // bend of -1.
    ModOffsets bendOnly;
    routeModMatrix(offRows, in, bend, bendOnly);
    EXPECT_TRUE(bendOnly.modulated[kModDestPitchX]);
    EXPECT_FALSE(bendOnly.modulated[0]);
    EXPECT_FLOAT_EQ(bendOnly.offset[kModDestPitchX][2], -1.0f);
}

// Row 0 has a source and control past their tables but a valid destination, and row 1 names
// destination 42, past the table. The test expects both to act as off rather than be used as
// positions.
TEST(ModMatrixRouting, CorruptPositionsCountAsOff)
{
    ModVoiceInputs in[kNumModVoices];
    const float bend[kNumModVoices] = {};
    ModMatrixRow rows[kNumModRows];
    rows[0] = {99, -3, 2, 1.0f, 1.0f};
    rows[1] = {kModSourceLfo, kModControlOff, 42, 1.0f, 1.0f};
    ModOffsets out;
    routeModMatrix(rows, in, bend, out);
    // Destination 2 is flagged though its offset is 0: the flag follows a row with a valid
    // destination, not a non-zero value.
    EXPECT_TRUE(out.modulated[2]);
    EXPECT_FLOAT_EQ(out.offset[2][0], 0.0f);
}

TEST(ModControls, KeyPitchAndPressures)
{
    // Beyond this value, only relations are checked: an octave up (81) matches a closed form, and
    // a lower note (57) gives a smaller control.
    EXPECT_NEAR(keyPitchControl(69), 0.362f, 0.0005f);
    EXPECT_NEAR(keyPitchControl(81), 0.675f * std::pow(2.0f * 0.21022412f, 0.4f), 1e-6f);
    EXPECT_LT(keyPitchControl(57), keyPitchControl(69));

    // poly-pressure: (smoother + touch without stylus) vs controller pressure, clamped.
    EXPECT_FLOAT_EQ(polyPressureControl(0.2f, 0.3f, false, 0.1f), 0.5f);
    // With a stylus the touch is left out and the larger of smoother and controller pressure wins:
    // 0.2 beats 0.1 here, and 0.6 beats 0.2 on the next line.
    EXPECT_FLOAT_EQ(polyPressureControl(0.2f, 0.3f, true, 0.1f), 0.2f);
    EXPECT_FLOAT_EQ(polyPressureControl(0.2f, 0.3f, true, 0.6f), 0.6f);
    // Without a stylus, 0.8 + 0.9 = 1.7 is clamped to 1.
    EXPECT_FLOAT_EQ(polyPressureControl(0.8f, 0.9f, false, 0.0f), 1.0f);
    // mod-wheel: plus touch only with a stylus.
    EXPECT_FLOAT_EQ(modWheelControl(0.25f, 0.5f, true), 0.75f);
    EXPECT_FLOAT_EQ(modWheelControl(0.25f, 0.5f, false), 0.25f);
    // 0.75 + 0.5 = 1.25 is clamped to 1.
    EXPECT_FLOAT_EQ(modWheelControl(0.75f, 0.5f, true), 1.0f);
}

} // namespace
