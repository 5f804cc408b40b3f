// ScaleTable: the fixed scales, their masks and pushing a mask to the keyboard widgets.
#include "screens/ScaleTable.h"

#include "ui/ScaleEditor.h"
#include "ui/ScaleSlider.h"
#include "ui/Switch.h"
#include "ui/Window.h"
#include "util/StringUtil.h"

// The one table, set by App::init; showMask and the scale page's choosers reach it through this
// pointer.
ScaleTable* mainScaleTable = nullptr;

namespace {

// A scale as it is written here: a display name and a note string in the form addScale parses.
struct ScaleDefinition {
    const char* name;
    const char* notes;
};

// In the order of the scale chooser.
const ScaleDefinition kScales[ScaleTable::kNumScales] = {
    {"CHROMATIC", "c db d eb e f gb g ab a bb b"},
    {"IONIAN", "c d e f g a b"},
    {"DORIAN", "c d eb f g a bb"},
    {"PHRYGIAN", "c db eb f g ab bb"},
    {"LYDIAN", "c d e f# g a b"},
    {"MIXOLYDIAN", "c d e f g a bb"},
    {"AEOLIAN", "c d eb f g ab bb"},
    {"LOCRIAN", "c db eb f gb ab bb"},
    {"MAJ BLUES", "c d eb e g a"},
    {"MIN BLUES", "c  eb f f# g bb"},
    {"DIMINISH", "c d eb f f# ab a b"},
    {"MAJ PENTA", "c d e g a"},
    {"MIN PENTA", "c eb f g bb"},
    {"SPANISH", "c db e f g ab bb"},
    {"GYPSY", "c d eb f# g ab b"},
    {"ARABIAN", "c d e f f# g# bb"},
    {"EGYPTIAN", "c d f g bb"},
    {"RYUKYU", "c e f g b"},
    {"WHOLETONE", "c d e f# g# a#"},
    {"MAJ 3RD", "c e g#"},
    {"MIN 3RD", "c eb gb a"},
    {"5TH", "c g"},
};

// Both spellings are searched, sharps first; the natural names appear in both tables and are found
// on the first pass.
const char* const kSharpNames[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
const char* const kFlatNames[12] = {"c", "db", "d", "eb", "e", "f", "gb", "g", "ab", "a", "bb", "b"};

} // namespace

int noteNameToPitchClass(const std::string& name)
{
    for (int i = 0; i < 12; ++i)
        if (name == kSharpNames[i])
            return i;
    for (int i = 0; i < 12; ++i)
        if (name == kFlatNames[i])
            return i;
    return -1;
}

ScaleTable::ScaleTable()
{
    // Reserving first means the 22 appends below never reallocate.
    scales.reserve(kNumScales);
    for (const ScaleDefinition& s : kScales)
        addScale(s.name, s.notes);
}

void ScaleTable::addScale(const std::string& name, const std::string& notes)
{
    const std::vector<std::string> tokens = splitOnDelimiters(notes, " ");
    Scale scale;
    scale.name = name;
    // Only differences between neighbouring names are kept, so n names give n - 1 steps and the
    // first name only sets the reference; "c d eb" gives steps 2 and 1.
    for (std::size_t i = 1; i < tokens.size(); ++i)
        scale.steps.push_back(noteNameToPitchClass(tokens[i]) - noteNameToPitchClass(tokens[i - 1]));
    scales.push_back(std::move(scale));
}

void ScaleTable::selectScale(int index)
{
    // Bounded by the vector's size, not kNumScales, so a scale appended later by addScale can be
    // selected too.
    if (index < 0 || index >= int(scales.size()))
        return;
    selected = index;
    computeMask();
}

void ScaleTable::setRoot(int pitchClass)
{
    if (pitchClass < 0 || pitchClass > 11)
        return;
    root = pitchClass;
    computeMask();
}

void ScaleTable::computeMask()
{
    // Only the selected scale's mask is cleared and refilled; every other scale keeps the mask it
    // last had. Example: IONIAN on root 2 steps by 2,2,1,2,2,2 through 2,4,6,7,9,11,1, marking D E
    // F# G A B C#.
    Scale& scale = scales[selected];
    std::fill(std::begin(scale.inScale), std::end(scale.inScale), 0);
    // The root is always marked, even for a scale with no steps.
    int p = root;
    scale.inScale[p] = 1;
    for (int step : scale.steps) {
        p = ((p + step) % 12 + 12) % 12; // a step of an unknown name may be negative
        scale.inScale[p] = 1;
    }
}

void ScaleTable::showMask()
{
    if (!mainWindow)
        return;
    // Either widget may be absent or of another type; dynamic_cast then gives null and that part
    // is skipped.
    auto* editor = dynamic_cast<ScaleEditor*>(mainWindow->findView("scl:state"));
    auto* keyboard = dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top"));
    const Scale& scale = scales[selected];
    for (int p = 0; p < 12; ++p) {
        if (keyboard)
            keyboard->_keys.inScale[p] = scale.inScale[p];
        if (Switch* noteSwitch = editor ? editor->noteSwitch(p) : nullptr)
            noteSwitch->setValue(scale.inScale[p] ? 1.0f : 0.0f);
    }
    // The switches' callbacks rebuilt the keyboard already; without the editor it is done here.
    if (keyboard) {
        // Runs once, after all twelve entries are written, and resetKeyRange then follows the new
        // mask.
        keyboard->_keys.rebuild();
        keyboard->resetKeyRange();
    }
}
