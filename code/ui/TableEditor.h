// TableEditor: the timbre slot editor "tab:editor" of the timbre page. Eight rows show the
// eight timbre slots of the patch. Touching a row chooses the slot the timbre list
// ("pad:tab") fills and shows that slot's timbre in the list; dragging one row onto another
// swaps the two timbres; the play button at the right end of a row previews its timbre.
//
// Time: the double tap compares touch time stamps only (the app's one clock). Main thread
// only; the engine's timbre names are main-thread fields, and the preview meets the audio
// thread only in atomics.
#pragma once

#include <string>
#include <vector>

#include "ui/ShownRows.h"
#include "ui/View.h"

class Image;
class Synth;
class TableWithCategories;

inline constexpr int kTimbreEditorSlots = 8;

// The slot a tapped timbre goes to: the editor's last chosen slot (0..7), -1 none. Kept
// for the whole run; resetting the editor's selection (a preset load) leaves it alone.
extern int timbreEditorSlot;

class TableEditor : public View {
public:
    static constexpr double kDoubleTapSeconds = 0.5;
    static constexpr int kSlotFontSize = 15;
    // Width of the play picture, used for touches until the pictures are loaded.
    static constexpr float kPlayPictureWidth = 58.0f;
    static constexpr const char* kPlayOffPath = "graphics/UI/TransportBar/PlayOff.png";
    static constexpr const char* kPlayOnPath = "graphics/UI/TransportBar/PlayOn.png";

    // synth: the engine whose slots are shown (may be null). timbreList: the list "pad:tab";
    // null = looked up by name in the main window when needed.
    TableEditor(const ViewRect& frame, Synth* synth, TableWithCategories* timbreList = nullptr);
    ~TableEditor() override;

    void draw(double frameTime) override;
    void load() override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info,
                      unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;

    // A preset load clears the highlighted slot (the editor slot keeps its value).
    void resetSelection() { _selectedSlot = -1; }

    float rowHeight() const { return _frame.h / float(kTimbreEditorSlots); }
    // The slot under local y, always 0..7.
    int slotAt(float y) const;
    // What row `slot` shows: category prefix, name and load-state mark, before fitting.
    std::string slotText(int slot) const;
    // The same into out, reusing its capacity (the rows are drawn every frame).
    void slotText(int slot, std::string& out) const;
    // The room a slot's text has (points): from its inset to clear of the play button.
    float slotTextRoom() const;
    // What the eight rows show: each slot's text, or, where it is wider than the room, its start
    // and its end around "...", the eight taken together so that different texts never read
    // alike ("Keys/Long timbre name 1" and "... 2").
    const std::vector<std::string>& shownSlotTexts();

    Image* _selectedRowImage = nullptr; // owned
    Image* _rowImage = nullptr;         // owned
    Image* _playOff = nullptr;          // owned
    Image* _playOn = nullptr;           // owned
    int _selectedSlot = -1;
    int _dragStartSlot = -1;
    int _previewedSlot = -1;
    double _lastTapTime = 0.0; // 0 = none
    // The slots' texts, refilled in place every frame (they keep their capacity).
    std::vector<std::string> _slotTexts = std::vector<std::string>(kTimbreEditorSlots);

private:
    TableWithCategories* timbreList() const;
    bool previewing() const;
    float playWidth() const;

    Synth* _synth;
    TableWithCategories* _timbreList;
    bool _listAdjusted = false;
    ShownRows _shown;
};
