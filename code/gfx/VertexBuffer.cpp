// One growing batch of client-side vertex arrays.
#include "gfx/VertexBuffer.h"

#include "gfx/GlApi.h"

#include <algorithm>

// Positions and texture coordinates hold two floats per vertex and colours one packed value, so
// all three arrays share the same vertex index.
VertexBuffer::VertexBuffer(int size)
    : _positions(size_t(size) * 2, 0.0f),
      _texCoords(size_t(size) * 2, 0.0f),
      _colors(size_t(size), 0u),
      _size(size)
{
}

// The arrays are not cleared: the new batch starts after the previous one. The texture and colour
// flags reset, so a batch turns on only the arrays it set, while the colour and coordinate values
// carry over.
void VertexBuffer::begin(GLenum mode)
{
    _mode = mode;
    _textured = 0;
    _coloured = 0;
    _numVertices = 0;
    _startIndex = _writeIndex;
}

// Every following pos call uses this coordinate until it is changed.
void VertexBuffer::texCoord(float s, float t)
{
    _s = s;
    _t = t;
    _textured = 1;
}

uint32_t VertexBuffer::packColor(float r, float g, float b, float a)
{
    // Clamped so that a channel above 1 cannot spill into its neighbour.
    auto channel = [](float c) -> uint32_t {
        c = std::clamp(c, 0.0f, 1.0f);
        // Truncation means 0.5 packs as 127 and 1.0 as 255.
        return uint32_t(c * 255.0f);
    };
    // In little-endian memory this value lies as bytes R, G, B, A, the order colorPointer reads
    // with 4 unsigned bytes.
    return channel(r) | channel(g) << 8 | channel(b) << 16 | channel(a) << 24;
}

void VertexBuffer::setColor(float r, float g, float b, float a)
{
    _color = packColor(r, g, b, a);
    _coloured = 1;
}

void VertexBuffer::copyVertex(int from, int to)
{
    _positions[2 * to] = _positions[2 * from];
    _positions[2 * to + 1] = _positions[2 * from + 1];
    _texCoords[2 * to] = _texCoords[2 * from];
    _texCoords[2 * to + 1] = _texCoords[2 * from + 1];
    _colors[to] = _colors[from];
}

void VertexBuffer::compact()
{
    // Copying forward is correct because each destination i is at or below its source _startIndex
    // + i.
    for (int i = 0; i < _numVertices; ++i) copyVertex(_startIndex + i, i);
    _writeIndex = _numVertices;
    _startIndex = 0;
}

// The open batch fills the arrays: draw what is whole now and carry the vertices the batch
// still needs, so that it goes on seamlessly in the same arrays.
void VertexBuffer::flushFullBatch()
{
    int carryFrom[2] = {0, 0};
    int carry = 0;
    int drawn = _numVertices;
    if (_mode == GL_TRIANGLES) {
        // For example, 10 vertices draw 9 and carry 1, which becomes the first vertex of the next
        // triangle.
        carry = _numVertices % 3;
        drawn = _numVertices - carry;
        for (int i = 0; i < carry; ++i) carryFrom[i] = _startIndex + drawn + i;
    } else if (_mode == GL_TRIANGLE_STRIP) {
        carry = 2;
        carryFrom[0] = _startIndex + _numVertices - 2;
        carryFrom[1] = _startIndex + _numVertices - 1;
    } else if (_mode == GL_TRIANGLE_FAN) {
        carry = 2;
        // A fan keeps its centre (the batch's first vertex) and its last rim vertex, so the next
        // fan triangle connects to both.
        carryFrom[0] = _startIndex;
        carryFrom[1] = _startIndex + _numVertices - 1;
    }
    _numVertices = drawn;
    flush();
    // The copy comes after the flush, because flush draws straight from the arrays at their
    // current positions.
    for (int i = 0; i < carry; ++i) copyVertex(carryFrom[i], i);
    _startIndex = 0;
    _writeIndex = carry;
    _numVertices = carry;
}

void VertexBuffer::pos(float x, float y)
{
    // Slot _size - 1 is never written. For example, with size 100 and a 10-vertex batch starting
    // at 89, reaching index 99 moves the batch to 0..9 and writing goes on at 10.
    if (_writeIndex >= _size - 1) {
        if (_numVertices >= _size - 1) {
            flushFullBatch();
        } else {
            compact();
        }
    }
    _positions[2 * _writeIndex] = x;
    _positions[2 * _writeIndex + 1] = y;
    _texCoords[2 * _writeIndex] = _s;
    _texCoords[2 * _writeIndex + 1] = _t;
    _colors[_writeIndex] = _color;
    ++_writeIndex;
    ++_numVertices;
}

void VertexBuffer::flush()
{
    if (_numVertices == 0) {
        return;
    }
    GlApi& g = gl();
    g.enableClientState(GL_VERTEX_ARRAY);
    // The pointers start at the batch's first vertex, so drawArrays counts from 0.
    g.vertexPointer(2, GL_FLOAT, 0, &_positions[2 * _startIndex]);
    if (_textured) {
        g.enableClientState(GL_TEXTURE_COORD_ARRAY);
        g.texCoordPointer(2, GL_FLOAT, 0, &_texCoords[2 * _startIndex]);
    }
    if (_coloured) {
        g.enableClientState(GL_COLOR_ARRAY);
        g.colorPointer(4, GL_UNSIGNED_BYTE, 0, &_colors[_startIndex]);
    }
    g.drawArrays(_mode, 0, _numVertices);
    // All three arrays are disabled, even those not enabled, so no client array stays on for other
    // drawing code.
    g.disableClientState(GL_VERTEX_ARRAY);
    g.disableClientState(GL_TEXTURE_COORD_ARRAY);
    g.disableClientState(GL_COLOR_ARRAY);
    // _writeIndex is kept, so the next batch is appended after this one.
    _numVertices = 0;
}
