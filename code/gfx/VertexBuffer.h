// One growing batch of client-side vertex arrays (positions, texture coordinates, packed
// colours) drawn with glDrawArrays. Main thread only.
//
// A batch never writes past the arrays: when the write index reaches the end, the open batch
// is moved to the front (compaction); when the open batch itself fills the arrays, what is
// whole is drawn early and the batch goes on (triangles continue at a multiple of 3, strips
// restart with their last two vertices, fans with their first and last).
#pragma once

#include <GLES/gl.h>

#include <cstdint>
#include <vector>

class VertexBuffer {
public:
    explicit VertexBuffer(int size);

    // Opens a new batch of mode (GL_TRIANGLES, GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN).
    void begin(GLenum mode);
    void texCoord(float s, float t);
    void setColor(float r, float g, float b, float a);
    void pos(float x, float y);
    // Draws the open batch (nothing when it is empty); the arrays keep their contents.
    void flush();

    // Packs r | g << 8 | b << 16 | a << 24, each channel clamped to 0..1, times 255, truncated.
    static uint32_t packColor(float r, float g, float b, float a);

    uint32_t currentColor() const { return _color; }
    bool coloured() const { return _coloured != 0; }
    // Restores the colour state saved before a batch switch.
    void restoreColor(uint32_t color, bool coloured)
    {
        _color = color;
        _coloured = coloured ? 1 : 0;
    }

    int numVertices() const { return _numVertices; }
    int size() const { return _size; }
    int startIndex() const { return _startIndex; }
    int writeIndex() const { return _writeIndex; }

private:
    void compact();
    void flushFullBatch();
    void copyVertex(int from, int to);

    std::vector<float> _positions;
    std::vector<float> _texCoords;
    std::vector<uint32_t> _colors;
    float _s = 0.0f, _t = 0.0f;
    uint32_t _color = 0xffffffffu;
    uint8_t _textured = 0;
    uint8_t _coloured = 0;
    GLenum _mode = GL_TRIANGLES;
    int _startIndex = 0;
    int _writeIndex = 0;
    int _numVertices = 0;
    int _size = 0;
};
