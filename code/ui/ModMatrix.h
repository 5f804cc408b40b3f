// ModMatrix ("matrix"): the four modulation slots, one page of cells each, picked with a
// four-tab header. The matrix keeps no settings of its own: its cells (choosers and knobs) do,
// and the preset files, the randomiser and the engine reach them through the cell table.
//
// Cell (row, column): rows 0..3 are the slots; columns 0 source (chooser), 1 source amount
// (knob), 2 control (chooser), 3 control amount (knob), 4 destination (chooser); 5..7 empty.
//
// Threads: the cells are set on the main thread. The engine reads the rows on the audio
// thread through readRows: one relaxed read of each cell's value, mapped through tables built
// once when the cells are filled, so the audio thread never touches a string.
#pragma once

#include "dsp/EngineBinding.h"
#include "ui/View.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Image;

class ModMatrix : public View, public ModMatrixRows {
public:
    static constexpr int kRows = 4;
    static constexpr int kColumns = 8;
    static constexpr int kMaxItems = 32;  // chooser items the engine table covers

    explicit ModMatrix(const ViewRect& frame);
    ~ModMatrix() override;

    // Main thread, by the page builder, once the cell's items are set (a chooser's items stay
    // fixed for the run). For a chooser (MultiBox) this builds the table from its item index
    // to the engine's name position.
    void setCell(int row, int column, View* cell);
    View* cell(int row, int column) const;

    // Main thread (and the engine's old string path): the selected item's text; "" when the
    // cell has no items or the index lies outside them. "pressure" reads as "poly-pressure".
    std::string_view cellText(int row, int column) const;
    // Main thread: the cell's own setValue (its callback fires).
    void setCellValue(int row, int column, float value);
    // Main thread: selects, in turn, every item equal to text ("poly-pressure" looks for
    // "pressure"), so the last equal one stays; no equal item, nothing changes.
    void setCellText(int row, int column, std::string_view text);

    // Audio thread, engine lock held: each row from the cells' current values.
    void readRows(ModMatrixRow out[kNumModRows]) const override;

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void draw(double frameTime) override;
    void load() override;

    int currentSlot() const { return _currentSlot; }
    const Image* shownHeader() const { return _shown; }
    float band() const { return _headerZone + 3.0f * _margin; }

private:
    struct Cell {
        View* view = nullptr;
        const std::vector<std::string>* items = nullptr;
        // Item index -> position in the engine's name table of this column (off for "off"
        // and unknown names).
        std::int8_t engineIndex[kMaxItems] = {};
        int itemCount = 0;
    };
    const Cell* cellAt(int row, int column) const;
    int engineIndexOf(const Cell& c, int offValue) const;

    Cell _cells[kRows * kColumns];
    Image* _headers[kRows] = {};  // owned
    Image* _shown = nullptr;
    float _margin = 2.0f;
    float _headerZone = 24.0f;
    int _currentSlot = 0;
    bool _picturesLoaded = false;
};
