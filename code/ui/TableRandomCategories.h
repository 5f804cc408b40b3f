// TableRandomCategories: the list of timbre categories the preset randomiser may draw from
// ("prst:rndlist" on the setup page). Each category has an on/off flag, kept in the user
// defaults dictionary "Skips" under the category's name: "true" = skipped, "false" = used.
// The entries are read once when the list is built; afterwards the flags are the truth and
// every toggle is written through at once. At least one category always stays on.
#pragma once

#include <string>
#include <vector>

#include "ui/Table.h"

class TableRandomCategories : public Table {
public:
    static constexpr const char* kSkipsDictionary = "Skips";

    // Lists the categories of categoriesFolder (the documents' "categories" folder).
    TableRandomCategories(const ViewRect& frame, const std::string& categoriesFolder);

    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void clearItems() override;
    bool isItemEnabled(int index) const override;

    void loadCategories(const std::string& categoriesFolder);
    // Sets the flag and writes it to "Skips" at once.
    void setEnabled(int index, bool on);
    // When no category is on, turns category 0 on.
    void ensureOneEnabled();

    std::vector<bool> _enabled;
};
