// The item lists of the two list widgets, Table and MultiBox, handled alike: the port lists and
// the mapping chooser work with either. Main thread.
#pragma once

#include <string>
#include <vector>

class View;

// The items of a Table or a MultiBox; null for any other view.
std::vector<std::string>* listItems(View* list);
// The text of the selected row: "" when the value (the row) is outside 0..count - 1, as after a
// refill with fewer rows, or -1.
std::string selectedItemText(View* list);
// Selects the last item equal to text without calling back; returns its row, or -1 (selection
// unchanged) when there is none.
int selectItemByText(View* list, const std::string& text);
// Replaces the items; the picture is remade by the next layout pass.
void setListItems(View* list, std::vector<std::string> items);
