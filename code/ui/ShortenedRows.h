// Shortened rows: what the rows of a list show when its items are wider than the row, all rows
// taken together so that two different items never read alike. Pure: the width of a text comes
// from the caller's measure, so the rule runs without a font.
//
// Each item first shows as shortenMiddle makes it on its own (its start and its end around
// "..."). Where that leaves two or more different items reading alike, those items are shown
// again as a group:
//   - the start all of them share and the end all of them share are cut down to as little as it
//     takes (nothing but a "..." for each, more of them where the row has room);
//   - what lies between (the part that tells them apart, widened back to the start of the word
//     it begins in and on to the end of the word it ends in, a few characters at most) shows as
//     this same rule makes it for those middles in the room left, so middles that still read
//     alike are told apart by their own first difference in turn.
// "Studio-...-Dev:MIDI Out Port 1 - ...Long Name" and "...-De2:MIDI Out Port 2 - ..." thus read
// "...Dev:MIDI Out Port 1..." and "...De2:MIDI Out Port 2..." where a row holds some 25
// characters, "Studio...Dev:MIDI Out Port 1...ng Name" where it holds 38. Rows that are told
// apart by their own shortening stay exactly as it makes them; equal items show equal texts.
// The result depends only on the set of items, not on their order.
//
// Rows are compared as they are drawn: two texts read alike when the font draws them alike
// (drawnForm), which holds for different texts too (a space and a no-break space), and cuts
// fall between whole UTF-8 characters.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/AlertMessage.h"

// drawnForm(size, text): what the text looks like at a font size, equal for two texts exactly
// when they are drawn alike (TextFace::drawnForm).
using DrawnFormAt = std::function<std::u32string(int size, const std::string& text)>;

// The text of every item (in order) for rows maxWidth wide at font size `size`. Without
// drawnForm, texts read alike only when they are equal.
std::vector<std::string> shortenRowsApart(const std::vector<std::string>& items, float maxWidth, int size,
                                          const TextWidthAt& widthAt, const DrawnFormAt& drawnForm = {});
