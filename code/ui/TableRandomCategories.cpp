/*
 * Lists the timbre categories found in a folder, each row turning its category on or off, with
 * each flag kept in user defaults as a skip entry. A tap flips the row's flag instead of selecting
 * it. After loading and after every touch end, at least one category stays on whenever any exist.
 */
#include "ui/TableRandomCategories.h"

#include <algorithm>

#include "dsp/TimbreFinder.h"
#include "util/UserDefaults.h"

TableRandomCategories::TableRandomCategories(const ViewRect& frame, const std::string& categoriesFolder)
    : Table(frame)
{
    loadCategories(categoriesFolder);
    ensureOneEnabled();
    setValue(-1.0f);
}

void TableRandomCategories::loadCategories(const std::string& categoriesFolder)
{
    for (const TimbreCategory& category : listTimbreCategories(categoriesFolder)) {
        _items.push_back(category.name);
        // Stored as skips: only "true" means off. setEnabled then writes each flag back.
        _enabled.push_back(readUserDefault(category.name, kSkipsDictionary) != "true");
        setEnabled(int(_items.size()) - 1, _enabled.back());
    }
}

void TableRandomCategories::setEnabled(int index, bool on)
{
    if (index < 0 || index >= itemCount())
        return;
    _enabled[std::size_t(index)] = on;
    writeUserDefault(_items[std::size_t(index)], on ? "false" : "true", kSkipsDictionary);
}

void TableRandomCategories::ensureOneEnabled()
{
    if (!_items.empty() && std::none_of(_enabled.begin(), _enabled.end(), [](bool on) { return on; }))
        setEnabled(0, true);
}

void TableRandomCategories::onTouchEnd(int slot, double time, Point local, const TouchInfo& info)
{
    Table::onTouchEnd(slot, time, local, info);
    // The value is set back to -1, undoing the base class's tap selection, so no row shows as
    // selected.
    setValue(-1.0f);
    if (!_items.empty() && !_scroll.moved) {
        const int index = int(_scroll.rowAt(local.y, rowHeight(), itemCount()));
        // Truncated from rowAt, so the index lies within 0..count - 1.
        setEnabled(index, !_enabled[std::size_t(index)]);
    }
    ensureOneEnabled();
}

void TableRandomCategories::clearItems()
{
    Table::clearItems();
    _enabled.clear();
}

bool TableRandomCategories::isItemEnabled(int index) const
{
    return index >= 0 && index < int(_enabled.size()) && _enabled[std::size_t(index)];
}
