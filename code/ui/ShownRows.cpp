/*
 * Keeps one list's shortened row texts between frames and remakes them only when the items, room,
 * font size or presence of mainGraphics changed. It measures with mainGraphics at the requested
 * size; without graphics it returns the items unchanged.
 */
#include "ui/ShownRows.h"

#include "gfx/Graphics.h"
#include "ui/ShortenedRows.h"

const std::vector<std::string>& ShownRows::texts(const std::vector<std::string>& items, float room, int size)
{
    Graphics* g = mainGraphics;
    const bool measured = g != nullptr;
    if (room == _room && size == _size && measured == _measured && items == _from)
        return _texts;
    if (g) {
        _texts = shortenRowsApart(
            items, room, size,
            [g](int atSize, const std::string& text) {
                g->setFontSize(atSize);
                return g->textWidth(text);
            },
            [g](int atSize, const std::string& text) {
                g->setFontSize(atSize);
                return g->drawnForm(text);
            });
        // The measuring callbacks change the font size, so the requested size is restored
        // afterwards.
        g->setFontSize(size);
    } else {
        _texts = items;
    }
    _from = items;
    _room = room;
    _size = size;
    _measured = measured;
    return _texts;
}
