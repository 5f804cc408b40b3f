// TableWithCategories: the two-level timbre list "pad:tab" of the timbre page. Categories
// fold open to show their timbres; a timbre row held for 0.3 s previews that timbre; a tap
// on a timbre puts it into the slot chosen in the slot editor (TableEditor.h). The engine
// finds a timbre's category through it (it is the engine's TimbreFinder once built).
//
// The categories folder is read once, when the list is built. Rows are numbered by their
// place among the visible rows; folding and unfolding renumber them. The value is the
// selected row index (-1 none).
//
// Time: the preview delay compares the touch time stamp with the frame time of draw, which
// share the app's one clock. Main thread only; the preview reaches the audio thread only
// through the engine's atomics.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dsp/TimbreFinder.h"
#include "ui/ShownRows.h"
#include "ui/Table.h"

class Synth;

class TableWithCategories : public View, public TimbreFinder {
public:
    // A held timbre row starts its preview after this long.
    static constexpr double kPreviewDelaySeconds = 0.3;

    struct Row {
        std::vector<Row*> children; // a category's timbres
        Row* parent = nullptr;      // a timbre's category; null for a category
        int index = 0;              // place among the visible rows
        std::size_t order = 0;      // place among all rows, folded or not, as they were added
        std::string name;
        bool collapsed = false;     // categories only
        bool isCategory() const { return parent == nullptr; }
    };

    // synth: the engine the preview and the slot assignment go to (may be null).
    TableWithCategories(const ViewRect& frame, const std::string& categoriesFolder, Synth* synth);
    ~TableWithCategories() override;

    void draw(double frameTime) override;
    void load() override;
    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info,
                      unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;

    void loadCategories(const std::string& categoriesFolder);
    Row* addCategory(const std::string& name);
    // A timbre of the last added category.
    Row* addItem(const std::string& name);
    void collapse(Row* category);
    void expand(Row* category);
    // The timbre row of that name (first listed wins), or null; never a category.
    Row* findItem(const std::string& name) const;
    void clearSelection();

    // TimbreFinder
    bool findTimbre(const std::string& name, std::string& category) const override;

    float rowHeight() const { return _frame.h / float(_scroll.visibleRows); }
    int rowCount() const { return int(_rows.size()); }
    // Where a row's name starts, and the room it has: clear of the scroll track.
    static constexpr float kNameLeft = 20.0f;
    float nameRoom() const { return _frame.w - kNameLeft - Table::kRowTextRightMargin; }
    // What a row shows: its name, or, where it is wider than the room, its start and its end
    // around "...", every row (folded or not) taken together so that different names never
    // read alike. A tap still gives the row's whole name.
    const std::string& shownName(const Row* row);

    TableScroll _scroll;
    Image* _scrollDot = nullptr; // owned
    double _touchBeginTime = 0.0;
    int _pendingRow = -1;       // the timbre row held since the touch began
    double _pendingTime = 0.0;  // 0 = no preview pending
    std::string _selectedName;
    int _scrollTarget = -1;     // row index to glide to
    std::vector<Row*> _rows;    // the visible sequence
    std::vector<Row*> _categories;

private:
    void renumber();
    void stopPreview();
    // After a fold or unfold: the selection follows the selected timbre when it is visible.
    void reselect();

    // Every row's name in the order of _owned, refilled in place before the rows are drawn.
    const std::vector<std::string>& allNames();

    Synth* _synth;
    std::vector<std::unique_ptr<Row>> _owned;
    std::vector<std::string> _names;
    ShownRows _shown;
    mutable std::unordered_map<std::string, Row*> _nameCache;
};
