// The preset writer: rows 1 to 27 of the format, byte for byte.
#include "patches/PresetFormat.h"

#include "util/StringUtil.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

// Builds the preset text in one string. Each appender returns the builder so calls chain, and take
// hands the finished text over once at the end.
class PresetText {
public:
    PresetText& raw(const char* text)
    {
        _out += text;
        return *this;
    }
    // "%f": six decimals, '.' whatever the locale.
    PresetText& fixed(double value)
    {
        appendFixed(_out, value);
        return *this;
    }
    PresetText& integer(int value)
    {
        char buffer[16];
        // Sixteen bytes hold any int, since "-2147483648" is eleven characters. to_chars writes no
        // terminator and ignores the locale, so only the written span is appended.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        _out.append(buffer, size_t(result.ptr - buffer));
        return *this;
    }
    // "int" of a widget value: truncated toward zero; values no int can hold print as 0.
    PresetText& truncated(float value)
    {
        // float(INT_MAX) rounds up to 2147483648, so the strict comparisons keep int() from
        // overflowing. For example 3.9 prints 3, -3.9 prints -3, and NaN or 3e9 print 0.
        const bool fits = std::isfinite(value) && value > float(INT_MIN) && value < float(INT_MAX);
        return integer(fits ? int(value) : 0);
    }
    PresetText& quoted(const std::string& text)
    {
        _out += quoteLuaString(text);
        return *this;
    }
    std::string take() { return std::move(_out); }

private:
    std::string _out;
};

// A cell showing "pressure" stands for the polyphonic pressure source in the file.
const std::string& matrixFileText(const std::string& cell)
{
    // The string is static because it is returned by reference. Any other cell is returned as the
    // caller's own string, which must outlive the use.
    static const std::string polyPressure = "poly-pressure";
    return cell == "pressure" ? polyPressure : cell;
}

// A device class without a pad scale would divide by zero: its coordinates stay as they are.
float usable(float scale) { return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f; }

// Writes the first count points as "{x, y}", or "{x, y, width}" when withWidth is set. x and y are
// divided by the pad scale, while width is written as it is. Every point, the last included, is
// followed by ", ", which a Lua table accepts.
void points(PresetText& text, const std::vector<PatchPathPoint>& path, size_t count, bool withWidth, Point scale)
{
    for (size_t i = 0; i < count; ++i) {
        const PatchPathPoint& p = path[i];
        // The quotient is taken in float, as the pad holds its points.
        text.raw("{").fixed(p.x / scale.x).raw(", ").fixed(p.y / scale.y);
        if (withWidth)
            text.raw(", ").fixed(p.width);
        text.raw("}, ");
        // Two points go on each line. With count 5 the line breaks after indexes 1 and 3. With
        // count 4 it breaks after index 1 only, because the break after index 3 would come after
        // the last point.
        if (i % 2 == 1 && i + 1 < count)
            text.raw("\n\t\t\t");
    }
}

void envelope(PresetText& text, const char* key, const float (&stages)[4])
{
    text.raw("\t\t").raw(key).raw(" = {");
    for (int i = 0; i < 4; ++i)
        (i ? text.raw(", ") : text).fixed(stages[i]);
    text.raw("},\n");
}

} // namespace

std::string quoteLuaString(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Backslash, quote, newline and carriage return get their Lua escapes. Other control bytes
        // become decimal escapes, and every other byte, including ones above 0x7F, is copied
        // unchanged.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\'')
            out += "\\'";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (byte < 0x20) {
            // Always three digits, so that a digit after it is not read as part of it.
            out += '\\';
            // A tab (byte 9) becomes "\009". A following digit, as in "\0091", then stays a
            // separate character.
            out += char('0' + byte / 100);
            out += char('0' + byte / 10 % 10);
            out += char('0' + byte % 10);
        } else
            out += c;
    }
    out += '\'';
    return out;
}

std::string formatPreset(const Patch& patch, Point padScale)
{
    // A scale of zero, a negative scale or a non-finite scale becomes 1, so such points are
    // written unscaled.
    const Point scale{usable(padScale.x), usable(padScale.y)};
    PresetText t;
    t.raw("--\n-- Varn Terrane preset [Lua version 5.1]\n--\npreset = {\n\tversion = 0.3,\n");
    t.raw("\tname = ").quoted(patch.name).raw(",\n");
    t.raw("\ttable = {\n\t\t");
    for (int i = 0; i < kPatchTimbres; ++i) {
        t.quoted(patch.timbres[i]);
        // Four timbre names go on each line. The break after index 3 and the closing brace after
        // index 7 assume eight slots.
        t.raw(i == 3 ? ",\n\t\t" : i == 7 ? "\n\t},\n" : ", ");
    }
    // A patch without a cursor writes a default-constructed point. A patch without a tempo writes
    // 120.
    const PatchPoint cursor = patch.cursor.value_or(PatchPoint{});
    t.raw("\tglobal = {\n\t\tbpm = ").fixed(patch.bpm.value_or(120.0f));
    t.raw(",\n\t\tvolume = ").fixed(patch.volume);
    t.raw(",\n\t\tcorrection = ").fixed(patch.correction);
    t.raw(",\n\t\tglide = ").fixed(patch.glide);
    t.raw(",\n\t\tkeyboard = {").integer(patch.keyboardFirst).raw(", ").integer(patch.keyboardEnd);
    // A missing pitch-bend range is written as 0.
    t.raw("},\n\t\tpitchBendRange = ").integer(patch.pitchBendRange.value_or(0)).raw("\n\t},\n");

    t.raw("\txy = {\n\t\tcursor = {").fixed(cursor.x / scale.x).raw(", ").fixed(cursor.y / scale.y);
    t.raw("},\n\t\tpath = {\n\t\t\t");
    // "xy" holds at most kPatchXyPoints points and has no widths. The reader lets "xy2" replace
    // it, so this section matters only to readers that know "xy" alone.
    points(t, patch.path, std::min(patch.path.size(), size_t(kPatchXyPoints)), false, scale);
    t.raw("\n\t\t}\n\t},");

    t.raw("\n\tkbScale = {\n\t\tmono = ").truncated(patch.mono);
    // Legato, the scale notes and the LFO key trigger are written as 0 or 1: any non-zero value
    // becomes 1.
    t.raw(",\n\t\tlegato = ").integer(patch.legato != 0 ? 1 : 0);
    t.raw(",\n\t\tphaseReset = ").truncated(patch.phaseReset).raw(",\n\t\tnotes = {");
    for (int i = 0; i < 12; ++i)
        (i ? t.raw(", ") : t).integer(patch.notes[i] != 0 ? 1 : 0);
    t.raw("}\n\t},");

    t.raw("\n\tenvMod = {\n");
    envelope(t, "vcaEnv", patch.vcaEnv);
    envelope(t, "vcfEnv", patch.vcfEnv);
    envelope(t, "modEnv", patch.modEnv);
    t.raw("\t\tlfo = {\n\t\t\tsync = ").truncated(patch.lfoSync);
    t.raw(",\n\t\t\tkbTrig = ").integer(patch.lfoKeyTrigger != 0 ? 1 : 0);
    t.raw(",\n\t\t\trate = ").fixed(patch.lfoRate).raw(",\n\t\t\tshape = ").fixed(patch.lfoShape);
    t.raw("\n\t\t},");
    t.raw("\n\t\tmodMatrix = {\n");
    // The rows are named "mod1", "mod2", and so on. A comma separates rows, and there is none
    // after the last.
    for (int row = 0; row < kPatchMatrixRows; ++row) {
        const PatchMatrixRow& m = patch.matrix[row];
        t.raw("\t\t\tmod").integer(row + 1).raw(" = {\n\t\t\t\tsrc = ").quoted(matrixFileText(m.src));
        t.raw(", srcAmount = ").fixed(m.srcAmount).raw(",\n\t\t\t\tctl = ").quoted(matrixFileText(m.ctl));
        t.raw(", ctlAmount = ").fixed(m.ctlAmount).raw(",\n\t\t\t\tdst = ").quoted(matrixFileText(m.dst));
        t.raw("\n\t\t\t}");
        if (row < kPatchMatrixRows - 1)
            t.raw(",\n");
    }
    t.raw("\n\t\t}\n\t},");

    t.raw("\n\tfilter = {\n\t\tmode = ").truncated(patch.filterMode);
    t.raw(",\n\t\tcutoff = ").fixed(patch.filterCutoff).raw(",\n\t\tresonance = ").fixed(patch.filterResonance);
    t.raw(",\n\t\tamount = ").fixed(patch.filterAmount).raw(",\n\t\tdrive = ").fixed(patch.filterDrive);
    t.raw("\n\t},\n");
    t.raw("\tpath = {\n\t\tsync = ").truncated(patch.pathSync).raw(",\n\t\tmode = ").truncated(patch.pathMode);
    t.raw(",\n\t\trate = ").fixed(patch.pathRate).raw("\n\t},\n");
    t.raw("\torbit = {\n\t\tsync = ").truncated(patch.orbitSync).raw(",\n\t\trate = ").fixed(patch.orbitRate);
    t.raw(",\n\t\txAmount = ").fixed(patch.orbitXAmount).raw(",\n\t\tyAmount = ").fixed(patch.orbitYAmount);
    t.raw("\n\t},\n");
    t.raw("\tthick = {\n\t\tcrush = ").fixed(patch.crush).raw(",\n\t\tdrive = ").fixed(patch.thickDrive);
    t.raw(",\n\t\tdetune = ").fixed(patch.detune).raw(",\n\t\tunison = ").truncated(patch.unison);
    t.raw("\n\t},\n");
    t.raw("\tdelay = {\n\t\tsync = ").truncated(patch.delaySync).raw(",\n\t\ttime = ").fixed(patch.delayTime);
    t.raw(",\n\t\tfeedback = ").fixed(patch.delayFeedback).raw(",\n\t\tmix = ").fixed(patch.delayMix);
    t.raw("\n\t},\n");

    // "xy2" repeats the cursor and writes the whole path with widths and no point limit.
    t.raw("\txy2 = {\n\t\tcursor = {").fixed(cursor.x / scale.x).raw(", ").fixed(cursor.y / scale.y);
    t.raw("},\n\t\tpath = {\n\t\t\t");
    points(t, patch.path, patch.path.size(), true, scale);
    t.raw("\n\t\t}\n\t}\n");
    t.raw("}\n");
    return t.take();
}
