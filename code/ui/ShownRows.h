// ShownRows: what the rows of one list show, kept from frame to frame. Every list whose rows can
// hold a name wider than the row (presets, categories, projects, files, places, timbres, timbre
// slots, mappings) draws its rows through one, so that a long name keeps its start and its end
// around "..." and two different names never read alike (shortenRowsApart), measured with the
// app's font as it draws. The items stay the list's own: choosing a row gives its whole name.
//
// The texts are made again only when an item, the room or the font size changes; a frame that
// changes nothing measures nothing and allocates nothing. Main thread.
#pragma once

#include <string>
#include <vector>

class ShownRows {
public:
    // The text of each item for rows `room` points wide at font size `size`, measured with
    // mainGraphics; the items as they are without it. Leaves the font size at `size`.
    const std::vector<std::string>& texts(const std::vector<std::string>& items, float room, int size);

private:
    std::vector<std::string> _from; // the items _texts were made from
    std::vector<std::string> _texts;
    float _room = -1.0f;
    int _size = -1;
    bool _measured = false; // made with a font set (else the items as they are)
};
