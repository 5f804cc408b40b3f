// The scale editor "scl:state": its twelve note switches, what they do to the keyboard, and the
// scale table pushing a scale's mask to both.
#include "KeyboardFixture.h"

#include <gtest/gtest.h>

#include <string>

#include "gfx/Graphics.h"
#include "screens/ScaleTable.h"
#include "ui/MinMaxSlider.h"
#include "ui/ScaleEditor.h"
#include "ui/ScaleSlider.h"
#include "ui/Switch.h"

namespace {

// The editor's place in the window; switch frames are relative to it, which is why switchCentre
// and the picture positions add its x and y.
constexpr ViewRect kEditorFrame{62.0f, 129.0f, 600.0f, 200.0f};

// Adds a scale editor to the keyboard fixture's harness, whose kb and range the tests read to see
// what the switches did.
class ScaleEditing : public keyboardtest::KeyboardFixture {
protected:
    // Both pictures are 42 by 140, and each switch takes that size, as the load test checks.
    ScaleEditor* addEditor()
    {
        editor = h.add<ScaleEditor>(kEditorFrame, "scl:state");
        editor->_onPicture = h.picture("on", 42, 140);
        editor->_offPicture = h.picture("off", 42, 140);
        return editor;
    }
    // Adds the editor's origin to a switch's local frame to get the window point h.tap needs; a
    // switch at (53, 26) inside the editor has its centre at (62 + 53 + 21, 129 + 26 + 70) = (136,
    // 225).
    Point switchCentre(int p) const
    {
        const ViewRect& f = editor->noteSwitch(p)->_frame;
        return {kEditorFrame.x + f.x + f.w * 0.5f, kEditorFrame.y + f.y + f.h * 0.5f};
    }

    ScaleEditor* editor = nullptr;
};

TEST_F(ScaleEditing, LoadMakesTwelveNoteSwitchesOnce)
{
    addEditor();
    const WidgetFrame f = h.frame();
    EXPECT_FALSE(editor->_drawSelf);
    ASSERT_EQ(editor->_children.size(), 12u);
    const char* texts[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int p = 0; p < 12; ++p) {
        SCOPED_TRACE(p);
        Switch* s = editor->noteSwitch(p);
        ASSERT_TRUE(s);
        EXPECT_EQ(editor->_children[p], s);
        EXPECT_EQ(s->_name, std::to_string(p));
        EXPECT_EQ(s->_text, texts[p]);
        EXPECT_EQ(s->value(), 0.0f);
        EXPECT_EQ(s->_callback, &onScaleNoteSwitch);
        EXPECT_EQ(s->alpha(), 1.0f);
        EXPECT_EQ(s->_frame.w, 42.0f);
        EXPECT_EQ(s->_frame.h, 140.0f);
    }
    EXPECT_EQ(editor->noteSwitch(12), nullptr);
    EXPECT_EQ(editor->noteSwitch(-1), nullptr);
    // Every switch shows its off picture where it stands.
    const auto off = f.picturesNamed("off");
    ASSERT_EQ(off.size(), 12u);
    EXPECT_FLOAT_EQ(off[1].x, kEditorFrame.x + 48.0f + 5.0f);
    EXPECT_FLOAT_EQ(off[1].y, kEditorFrame.y + 26.0f);

    // A later repaint of the editor's picture keeps the same twelve.
    editor->_needsLayout = true;
    h.frame();
    editor->load();
    EXPECT_EQ(editor->_children.size(), 12u);
}

TEST_F(ScaleEditing, SwitchPositionsByScreenAndScale)
{
    struct Case {
        int pitchClass;
        DeviceClass device;
        float scale;
        float x, y;
    };
    // Each x is a per-pitch-class step plus an offset: 48 points on device class 1 and 63 on class
    // 0, offset 5 at scale 1 and -1 at scale 2, so D# on class 0 is 3 × 63 + 5 = 194. Sharps sit
    // higher than naturals: y 26 against 53 at scale 1, and 21 against 48 at scale 2.
    const Case cases[] = {
        {0, 1, 1.0f, 5, 53},       {1, 1, 1.0f, 53, 26},  {11, 1, 1.0f, 533, 53},
        {0, 1, 2.0f, -1, 48},      {1, 1, 2.0f, 47, 21},  {10, 1, 2.0f, 479, 21},
        {0, 0, 1.0f, 5, 53},       {3, 0, 1.0f, 194, 26}, {4, 0, 2.0f, 251, 48},
    };
    for (const Case& c : cases) {
        const Point o = ScaleEditor::noteSwitchOrigin(c.pitchClass, c.device, c.scale);
        EXPECT_FLOAT_EQ(o.x, c.x) << c.pitchClass << " " << c.device << " " << c.scale;
        EXPECT_FLOAT_EQ(o.y, c.y) << c.pitchClass << " " << c.device << " " << c.scale;
    }
    // On a high-density screen the switches are made half transparent.
    screenScale = 2.0f; // the harness restores it
    addEditor();
    h.frame();
    ASSERT_TRUE(editor->noteSwitch(3));
    EXPECT_FLOAT_EQ(editor->noteSwitch(3)->alpha(), 0.5f);
    // 3 × 48 − 1 = 143, the scale-2 position from the device class 1 cases.
    EXPECT_FLOAT_EQ(editor->noteSwitch(3)->_frame.x, 3.0f * 48.0f - 1.0f);
    EXPECT_FLOAT_EQ(editor->noteSwitch(3)->_frame.y, 21.0f);
}

TEST_F(ScaleEditing, TappingNoteSwitchesLimitsTheKeyboard)
{
    addEditor();
    h.frame();
    // The steps run in order and each starts from the switches the one before left.
    kb->resetKeyRange();
    struct Step {
        int pitchClass; // tapped
        int keys;       // listed afterwards
        int first, end;
    };
    // One pitch class lists 6 keys, so two list 12, and all twelve classes list 12 × 6 = 72.
    const Step steps[] = {
        {0, 6, 0, 5},   // only C: C0..C5
        {7, 12, 0, 11}, // C and G
        {0, 6, 0, 5},   // only G
        {7, 72, 27, 45}, // every switch off: every note again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pitchClass);
        // Kept so each tap is checked to flip the switch from whatever state it was in.
        const float before = editor->noteSwitch(s.pitchClass)->value();
        h.tap(switchCentre(s.pitchClass));
        EXPECT_EQ(editor->noteSwitch(s.pitchClass)->value(), 1.0f - before);
        EXPECT_EQ(kb->_keys.count, s.keys);
        EXPECT_EQ(kb->_firstKey, s.first);
        EXPECT_EQ(kb->_endKey, s.end);
        EXPECT_EQ(range->_keyCount, s.keys);
    }
}

TEST_F(ScaleEditing, TheScaleTableShowsItsMaskOnTheSwitchesAndTheKeyboard)
{
    addEditor();
    h.frame();
    ScaleTable table;
    table.selectScale(1); // IONIAN
    table.setRoot(2);     // on D: D E F# G A B C#
    // D Ionian turns on seven pitch classes, 1, 2, 4, 6, 7, 9 and 11, so the keyboard lists 7 × 6
    // = 42 keys.
    table.showMask();
    const int expected[12] = {0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1};
    for (int p = 0; p < 12; ++p) {
        EXPECT_EQ(editor->noteSwitch(p)->value(), float(expected[p])) << p;
        EXPECT_EQ(kb->_keys.inScale[p], expected[p]) << p;
    }
    EXPECT_EQ(kb->_keys.count, 42);
    EXPECT_EQ(kb->_keys.notes[0], 25); // C#0
    EXPECT_EQ(kb->_firstKey, 12);
    EXPECT_EQ(kb->_endKey, 30);

    // Two pitch classes, D and A, give 2 × 6 = 12 keys.
    table.selectScale(21); // 5TH on D: D and A
    table.showMask();
    EXPECT_EQ(kb->_keys.count, 12);
    EXPECT_EQ(kb->_endKey, 11);
}

// With no editor added, the mask still reaches the keyboard; three pitch classes give 3 × 6 = 18
// keys.
TEST_F(ScaleEditing, TheScaleTableReachesTheKeyboardWithoutTheEditor)
{
    ScaleTable table;
    table.selectScale(19); // MAJ 3RD
    table.setRoot(0);
    table.showMask();
    EXPECT_EQ(kb->_keys.count, 18);
    EXPECT_EQ(kb->_keys.notes[1], 28);
    EXPECT_EQ(kb->_firstKey, 0);
    EXPECT_EQ(kb->_endKey, 17);
}

} // namespace
