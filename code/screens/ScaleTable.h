// ScaleTable: the 22 named scales the keyboard can be limited to, the chosen scale and root,
// and the mask of the pitch classes of the chosen scale on the chosen root.
//
// The scale page's two choosers select a scale or a root and then call showMask, which pushes
// the mask to the keyboard "scl:top" and the scale editor's note switches "scl:state".
// Main thread only. One table exists (mainScaleTable), made by App::init before the pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Scale {
    std::string name;       // as the scale chooser shows it
    std::vector<int> steps; // semitones between consecutive notes of the note string
    std::uint8_t inScale[12] = {}; // pitch classes on the current root; kept for the selected scale
};

class ScaleTable {
public:
    static constexpr int kNumScales = 22;

    // Adds the 22 scales in chooser order; selected scale and root 0, masks clear.
    ScaleTable();

    // Appends a scale from a note string of lower-case names separated by blanks ("c d eb").
    void addScale(const std::string& name, const std::string& notes);
    // Index 0..21 / pitch class 0..11; anything else is ignored. Both recompute the mask.
    void selectScale(int index);
    void setRoot(int root);
    // Copies the selected scale's mask into the keyboard and sets the editor's twelve switches.
    void showMask();

    const Scale& selectedScale() const { return scales[selected]; }

    std::vector<Scale> scales;
    int selected = 0;
    int root = 0;

private:
    void computeMask();
};

// Pitch class 0..11 of a lower-case note name ("c#" and "db" are 1), or -1.
int noteNameToPitchClass(const std::string& name);

// The one table; null before App::init.
extern ScaleTable* mainScaleTable;
