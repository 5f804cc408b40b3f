// Table and MultiBox items handled alike.
#include "ui/ListItems.h"

#include "ui/MultiBox.h"
#include "ui/Table.h"

#include <cmath>

std::vector<std::string>* listItems(View* list)
{
    if (auto* table = dynamic_cast<Table*>(list))
        return &table->_items;
    if (auto* box = dynamic_cast<MultiBox*>(list))
        return &box->_items;
    return nullptr;
}

std::string selectedItemText(View* list)
{
    const std::vector<std::string>* items = listItems(list);
    if (!items)
        return {};
    const float value = list->value();
    // The negated test also rejects NaN; value 3 with 3 items gives "" rather than reading past
    // the end.
    if (!(value >= 0.0f) || value >= float(items->size()))
        return {};
    return (*items)[std::size_t(value)];
}

int selectItemByText(View* list, const std::string& text)
{
    const std::vector<std::string>* items = listItems(list);
    if (!items)
        return -1;
    // The loop never breaks, so with duplicates the last match wins: items "a", "b", "a" and text
    // "a" give row 2.
    int found = -1;
    for (std::size_t i = 0; i < items->size(); ++i)
        if ((*items)[i] == text)
            found = int(i);
    if (found >= 0)
        list->storeValue(float(found));
    return found;
}

void setListItems(View* list, std::vector<std::string> items)
{
    if (auto* table = dynamic_cast<Table*>(list)) {
        // The table's clearItems runs while its old items are still in place, before the new
        // vector replaces them.
        table->clearItems();
        table->_items = std::move(items);
    } else if (auto* box = dynamic_cast<MultiBox*>(list)) {
        box->_items = std::move(items);
    } else {
        return;
    }
    // Reached only for a Table or a MultiBox; any other view returns above unchanged.
    list->_needsLayout = true;
}
