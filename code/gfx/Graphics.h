// The one 2-D drawing context of the interface (OpenGL ES 1.1, fixed function).
//
// Views do not draw immediately: during the view-tree walk they queue primitives into six
// deferred lists, and Graphics::flush draws them all in a fixed order (rectangles, images,
// tapered lines, path lines, lines, paths) and empties them. Lines, path lines, tapered lines
// and images get the current translation added when queued, and images are clipped against
// the top clip rectangle; rectangles and path points are queued in screen coordinates.
// Every gl* call goes through the GlApi layer (gfx/GlApi.h).
//
// Main thread only (the thread that owns the GL context). Nothing is locked.
#pragma once

#include "gfx/Point.h"
#include "gfx/VertexBuffer.h"

#include <string>
#include <utility>
#include <vector>

class Texture;
class Image;

// Colour (0..1) and half-width in points of strips; callers set the fields directly.
struct DrawState {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    float lineWidth = 1.0f;
};

struct ClipRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

struct DeferredLine {
    DrawState state;
    float x0, y0, x1, y1;
};

struct DeferredTaperedLine {
    DrawState state;
    float x0, y0, x1, y1;
    float w0, w1;  // half-widths at the first and the second point
};

struct DeferredRect {
    DrawState state;
    float x, y, width, height;
};

struct DeferredImage {
    float x, y, width, height;  // absolute, already clipped
    DrawState state;
    Texture* texture;           // not owned
    float u, v, du, dv;         // already clipped
};

struct DeferredPath {
    DrawState state;
    std::vector<std::pair<float, float>> points;
};

// One call of drawText or drawTextAligned, as the caller asked for it: the point plus the
// translation (before alignment), the size last given to setFontSize and the colour.
struct DrawnText {
    std::string text;
    Point point;
    int fontSize = 0;
    bool centre = false;
    bool middle = false;
    DrawState state;
};

class Graphics {
public:
    static constexpr int kVertexCapacity = 16384;

    Graphics(int width, int height);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Queue operations: none draws anything.
    void line(float x0, float y0, float x1, float y1);
    void pathLine(float x0, float y0, float x1, float y1);
    void taperedLine(float x0, float y0, float x1, float y1, float w0, float w1);
    void fillRect(float x, float y, float w, float h);
    // Opens a path with the current state; append points (screen coordinates) to
    // paths().back().points, or with pathPoint().
    void beginPath();
    void pathPoint(float x, float y);
    void drawImage(Point p, float width, float height, Texture* texture, Point uv, float du, float dv);

    void pushTranslation();
    void popTranslation();
    void pushClip(const ClipRect& rect);
    void popClip();

    // Drawing.
    void flush();
    void flushImagesAdditive();
    void drawTexturedQuad(Point p, float width, float height, Texture* texture, Point uv, float du,
                          float dv);
    void beginTriangles();
    void emitRect(Point p, float width, float height);
    void flushBatch();

    // Projection.
    void ortho(float left, float right, float bottom, float top);
    void resetViewport();
    Point3 unproject(float x, float y, float depth) const;
    Point screenToWorld(Point touch) const;

    // Text on mainFontSet.
    void drawText(Point p, const std::string& text);
    void drawTextAligned(Point p, const std::string& text, bool centre, bool middle);
    void setFontSize(int size);
    int fontSize() const { return _fontSize; }
    float textWidth(const std::string& text);
    // What the text looks like at the current size (TextFace::drawnForm); without a font, its
    // bytes.
    std::u32string drawnForm(const std::string& text) const;
    // When set, every text drawn is also appended here (tests read what was written where,
    // with or without a font). Not owned; null to stop.
    void setTextLog(std::vector<DrawnText>* log) { _textLog = log; }

    // State that views and widgets read or set directly.
    int width() const { return _width; }
    int height() const { return _height; }
    DrawState& state() { return _state; }
    // The current translation; pushTranslation saves it, the caller then adds its offset.
    Point& translation() { return _translation; }

    const float* modelview() const { return _modelview; }
    const float* projection() const { return _projection; }
    VertexBuffer& vertexBuffer() { return *_vertexBuffer; }

    // The deferred lists (read by tests and by custom drawing).
    const std::vector<DeferredLine>& lines() const { return _lines; }
    const std::vector<DeferredLine>& pathLines() const { return _pathLines; }
    const std::vector<DeferredTaperedLine>& taperedLines() const { return _taperedLines; }
    const std::vector<DeferredRect>& rects() const { return _rects; }
    const std::vector<DeferredImage>& images() const { return _images; }
    std::vector<DeferredPath>& paths() { return _paths; }
    const std::vector<ClipRect>& clipStack() const { return _clipStack; }

private:
    void drawImageList();
    void bindDot(const Image* dot, float rect[4]);

    int _width;
    int _height;
    float _modelview[16];
    float _projection[16];
    VertexBuffer* _vertexBuffer;
    DrawState _state;
    std::vector<ClipRect> _clipStack;
    std::vector<DeferredLine> _lines;
    std::vector<DeferredLine> _pathLines;
    std::vector<DeferredTaperedLine> _taperedLines;
    std::vector<DeferredRect> _rects;
    std::vector<DeferredImage> _images;
    std::vector<DeferredPath> _paths;
    std::vector<Point> _translationStack;
    Point _translation;
    int _fontSize = 0;
    std::vector<DrawnText>* _textLog = nullptr;
};

// Strip geometry shared by the deferred lists and the immediate shapes of Image. rect is the
// dot picture's texture rectangle (u, v, du, dv). Each appends to the open batch of vb.
void emitLineStrip(VertexBuffer& vb, const float rect[4], float x0, float y0, float x1, float y1,
                   float w);
void emitTaperedLine(VertexBuffer& vb, const float rect[4], float x0, float y0, float x1, float y1,
                     float w0, float w1);
// points holds x, y pairs; fewer than two points emit nothing.
void emitPathStrip(VertexBuffer& vb, const float rect[4],
                   const std::vector<std::pair<float, float>>& points, float w);

// Appends to out each piece of text between delimiters: adjacent delimiters give empty
// pieces, a trailing delimiter no empty last piece, an empty text none.
void splitString(const std::string& text, char delimiter, std::vector<std::string>& out);

// The one drawing context, created by App::init with the screen size in points.
extern Graphics* mainGraphics;
// The width of text in mainGraphics' current font and size; 0 before there is one.
float mainTextWidth(const std::string& text);
// Screen scale (pixels per point); 1 until the surface stores the screen's scale.
extern float screenScale;
// GL name of the texture of the quads in the open batch; -1 at load.
extern int batchTexture;
// The dot pictures that texture lines and paths (set by the widget picture loader).
extern Image* dotImage;
extern Image* dotPathImage;
