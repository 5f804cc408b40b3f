// The drawing context: deferred lists, their flush, projection and text forwarding.
#include "gfx/Graphics.h"

#include "gfx/TextFace.h"
#include "gfx/Image.h"
#include "gfx/Matrix4.h"
#include "gfx/Texture.h"
#include "gfx/GlApi.h"

#include <algorithm>
#include <cmath>
#include <string_view>

// Null until the one context exists; mainTextWidth and Image::draw and drawScaled check it, and
// the immediate shapes of Image abort without it.
Graphics* mainGraphics = nullptr;

// Graphics::textWidth in turn gives 0 without mainFontSet, so a missing context and a missing font
// both give 0.
float mainTextWidth(const std::string& text) { return mainGraphics ? mainGraphics->textWidth(text) : 0.0f; }
// While this is null, drawText and drawTextAligned only write the text log, and textWidth gives 0.
TextFace* mainFontSet = nullptr;
// resetViewport multiplies the size in points by it to get the pixel viewport, and
// Image::loadPicture reads every picture from the atlas pages when it is above 1.
float screenScale = 1.0f;
// drawImageList sets it to 0 before each run, and drawTexturedQuad compares texture names against
// it; a null texture counts as name 0.
int batchTexture = -1;
Image* dotImage = nullptr;
Image* dotPathImage = nullptr;

namespace {

// Unit vector from (x0, y0) to (x1, y1); (0, 0) for a zero-length segment.
void unitDirection(float x0, float y0, float x1, float y1, float& dx, float& dy)
{
    const float ex = x1 - x0;
    const float ey = y1 - y0;
    const float len = std::sqrt(ex * ex + ey * ey);
    // A zero-length segment gives a zero direction and so a zero normal: the strips built from it
    // collapse onto their end points instead of dividing by zero.
    if (len > 0.0f) {
        dx = ex / len;
        dy = ey / len;
    } else {
        dx = 0.0f;
        dy = 0.0f;
    }
}

inline void vertex(VertexBuffer& vb, float x, float y, float s, float t)
{
    vb.texCoord(s, t);
    vb.pos(x, y);
}

}  // namespace

// ---------------------------------------------------------------- strip geometry

void emitLineStrip(VertexBuffer& vb, const float rect[4], float x0, float y0, float x1, float y1, float w)
{
    // Eight vertices make a triangle strip in pairs across the line: a cap pair w behind the
    // start, a pair at the start, a pair at the end and a cap pair w past the end. The left side
    // takes u = L and the right side u = R. v is T0 on the start cap, mid-height along the body
    // and T1 on the end cap, so the texture's top half covers the start cap, its middle row the
    // body and its bottom half the end cap.
    const float L = rect[0], R = rect[0] + rect[2];
    const float T0 = rect[1], TM = rect[1] + rect[3] * 0.5f, T1 = rect[1] + rect[3];
    float dx, dy;
    unitDirection(x0, y0, x1, y1, dx, dy);
    // The normal is the direction turned a quarter turn. For a line from (0, 0) to (10, 0) with w
    // = 2, the direction is (1, 0) and the normal (0, -1), so the first pair is (-2, -2) and (-2,
    // 2) and the last pair is (12, -2) and (12, 2).
    const float nx = dy, ny = -dx;
    vertex(vb, x0 - w * dx + w * nx, y0 - w * dy + w * ny, L, T0);
    vertex(vb, x0 - w * dx - w * nx, y0 - w * dy - w * ny, R, T0);
    vertex(vb, x0 + w * nx, y0 + w * ny, L, TM);
    vertex(vb, x0 - w * nx, y0 - w * ny, R, TM);
    vertex(vb, x1 + w * nx, y1 + w * ny, L, TM);
    vertex(vb, x1 - w * nx, y1 - w * ny, R, TM);
    vertex(vb, x1 + w * dx + w * nx, y1 + w * dy + w * ny, L, T1);
    vertex(vb, x1 + w * dx - w * nx, y1 + w * dy - w * ny, R, T1);
}

void emitTaperedLine(VertexBuffer& vb, const float rect[4], float x0, float y0, float x1, float y1,
                     float w0, float w1)
{
    // Builds seven separate triangles (21 vertices, for a GL_TRIANGLES batch, which is the mode
    // flush opens for this list). Two make the cap behind the narrow end, with v from T0 to
    // mid-height. Three make the trapezoid body, fanned around the wide end's centre point, which
    // takes the middle column M. Two make the cap past the wide end, with v from mid-height to T1.
    const float L = rect[0], M = rect[0] + rect[2] * 0.5f, R = rect[0] + rect[2];
    const float T0 = rect[1], TM = rect[1] + rect[3] * 0.5f, T1 = rect[1] + rect[3];
    // A is the narrower end; equal widths keep the given order.
    float ax = x0, ay = y0, wa = w0, bx = x1, by = y1, wb = w1;
    // Example: w0 = 3 and w1 = 1 swap, so A becomes the second point with half-width 1 and the
    // direction runs from it toward the first point.
    if (w1 < w0) {
        std::swap(ax, bx);
        std::swap(ay, by);
        std::swap(wa, wb);
    }
    float dx, dy;
    unitDirection(ax, ay, bx, by, dx, dy);
    const float nx = dy, ny = -dx;
    // Each cap extends its end along the line by that end's own half-width, so the wide end gets
    // the longer cap.
    const float capAx = ax - wa * dx, capAy = ay - wa * dy;
    const float capBx = bx + wb * dx, capBy = by + wb * dy;
    // 1
    vertex(vb, capAx + wa * nx, capAy + wa * ny, L, T0);
    vertex(vb, capAx - wa * nx, capAy - wa * ny, R, T0);
    vertex(vb, ax - wa * nx, ay - wa * ny, R, TM);
    // 2
    vertex(vb, capAx + wa * nx, capAy + wa * ny, L, T0);
    vertex(vb, ax - wa * nx, ay - wa * ny, R, TM);
    vertex(vb, ax + wa * nx, ay + wa * ny, L, TM);
    // 3
    vertex(vb, ax + wa * nx, ay + wa * ny, L, TM);
    vertex(vb, ax - wa * nx, ay - wa * ny, R, TM);
    vertex(vb, bx, by, M, TM);
    // 4
    vertex(vb, ax + wa * nx, ay + wa * ny, L, TM);
    vertex(vb, bx, by, M, TM);
    vertex(vb, bx + wb * nx, by + wb * ny, L, TM);
    // 5
    vertex(vb, ax - wa * nx, ay - wa * ny, R, TM);
    vertex(vb, bx - wb * nx, by - wb * ny, R, TM);
    vertex(vb, bx, by, M, TM);
    // 6
    vertex(vb, bx + wb * nx, by + wb * ny, L, TM);
    vertex(vb, bx - wb * nx, by - wb * ny, R, TM);
    vertex(vb, capBx - wb * nx, capBy - wb * ny, R, T1);
    // 7
    vertex(vb, bx + wb * nx, by + wb * ny, L, TM);
    vertex(vb, capBx - wb * nx, capBy - wb * ny, R, T1);
    vertex(vb, capBx + wb * nx, capBy + wb * ny, L, T1);
}

void emitPathStrip(VertexBuffer& vb, const float rect[4], const std::vector<std::pair<float, float>>& points,
                   float w)
{
    // One point gives no direction, so nothing can be built from it.
    const size_t k = points.size();
    if (k < 2) {
        return;
    }
    const float L = rect[0], R = rect[0] + rect[2];
    const float T0 = rect[1], TM = rect[1] + rect[3] * 0.5f, T1 = rect[1] + rect[3];
    float dx, dy;
    const float x0 = points[0].first, y0 = points[0].second;
    const float x1 = points[1].first, y1 = points[1].second;
    unitDirection(x0, y0, x1, y1, dx, dy);
    float nx = dy, ny = -dx;
    // Starts like emitLineStrip: a cap pair w behind the first point along the first segment, then
    // a pair at the first point and a pair at the second.
    vertex(vb, x0 - w * dx + w * nx, y0 - w * dy + w * ny, L, T0);
    vertex(vb, x0 - w * dx - w * nx, y0 - w * dy - w * ny, R, T0);
    vertex(vb, x0 + w * nx, y0 + w * ny, L, TM);
    vertex(vb, x0 - w * nx, y0 - w * ny, R, TM);
    vertex(vb, x1 + w * nx, y1 + w * ny, L, TM);
    vertex(vb, x1 - w * nx, y1 - w * ny, R, TM);
    // Each further point adds one pair offset along the normal of the segment that arrives at it.
    // Example: for the points (0, 0), (10, 0), (10, 10) with w = 1, the second segment has
    // direction (0, 1) and normal (1, 0), so the pair at (10, 10) is (11, 10) and (9, 10).
    for (size_t i = 2; i < k; ++i) {
        const float px = points[i].first, py = points[i].second;
        unitDirection(points[i - 1].first, points[i - 1].second, px, py, dx, dy);
        nx = dy;
        ny = -dx;
        vertex(vb, px + w * nx, py + w * ny, L, TM);
        vertex(vb, px - w * nx, py - w * ny, R, TM);
    }
    // The end cap uses the direction and normal left over from the last segment; with exactly two
    // points, these are the first segment's, set above. In all, k points give 2k + 4 vertices.
    const float ex = points[k - 1].first, ey = points[k - 1].second;
    vertex(vb, ex + w * dx + w * nx, ey + w * dy + w * ny, L, T1);
    vertex(vb, ex + w * dx - w * nx, ey + w * dy - w * ny, R, T1);
}

namespace {
// Calls piece(view) for each piece of text between delimiters, with splitString's rules. The
// views point into text: nothing is allocated (aligned text measures its lines every frame).
template <class F>
void forEachPiece(std::string_view text, char delimiter, F&& piece)
{
    // Example with '\n': "a\n\nb\n" gives "a", "" and "b", then stops because start reaches the
    // size after the last delimiter; "" gives no call at all.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            piece(text.substr(start));
            return;
        }
        piece(text.substr(start, end - start));
        start = end + 1;
    }
}
} // namespace

void splitString(const std::string& text, char delimiter, std::vector<std::string>& out)
{
    // Each view is copied into its own string, because the views point into text.
    forEachPiece(text, delimiter, [&](std::string_view piece) { out.emplace_back(piece); });
}

// ---------------------------------------------------------------- Graphics

Graphics::Graphics(int width, int height)
    : _width(width), _height(height), _vertexBuffer(new VertexBuffer(kVertexCapacity))
{
    // Both matrices start as identity. resetViewport then replaces the projection with a
    // top-left-origin ortho, so the constructor already makes GL calls and needs the GL layer
    // ready.
    identityMatrix4(_modelview);
    identityMatrix4(_projection);
    resetViewport();
}

// The vertex buffer is owned here; copying is deleted in the header, so it is deleted exactly
// once.
Graphics::~Graphics() { delete _vertexBuffer; }

void Graphics::line(float x0, float y0, float x1, float y1)
{
    // The translation is added at queue time and the whole state (colour and half-width) is
    // copied, so later changes do not move or recolour lines already queued.
    _lines.push_back(DeferredLine{_state, x0 + _translation.x, y0 + _translation.y,
                                  x1 + _translation.x, y1 + _translation.y});
}

void Graphics::pathLine(float x0, float y0, float x1, float y1)
{
    _pathLines.push_back(DeferredLine{_state, x0 + _translation.x, y0 + _translation.y,
                                      x1 + _translation.x, y1 + _translation.y});
}

void Graphics::taperedLine(float x0, float y0, float x1, float y1, float w0, float w1)
{
    _taperedLines.push_back(DeferredTaperedLine{_state, x0 + _translation.x, y0 + _translation.y,
                                                x1 + _translation.x, y1 + _translation.y, w0, w1});
}

void Graphics::fillRect(float x, float y, float w, float h)
{
    // Neither the translation nor the clip stack applies to rectangles.
    _rects.push_back(DeferredRect{_state, x, y, w, h});
}

// Each call opens a new path with a copy of the current state; points appended afterwards go to
// this path only.
void Graphics::beginPath() { _paths.push_back(DeferredPath{_state, {}}); }

void Graphics::pathPoint(float x, float y)
{
    // A point with no open path opens one. Otherwise the point goes to the last path, however long
    // ago it was opened, and no translation is added.
    if (_paths.empty()) {
        beginPath();
    }
    _paths.back().points.emplace_back(x, y);
}

void Graphics::drawImage(Point p, float w, float h, Texture* texture, Point uv, float du, float dv)
{
    float x = p.x + _translation.x;
    float y = p.y + _translation.y;
    float u = uv.x;
    float v = uv.y;
    // Only the top clip rectangle counts; outer clips on the stack are not intersected with it.
    if (!_clipStack.empty()) {
        const ClipRect& clip = _clipStack.back();
        // One axis: start s with extent e and texture range (t, dt) against [c, c + ce].
        auto clipAxis = [](float& s, float& e, float& t, float& dt, float c, float ce) -> bool {
            // A span ending exactly at c passes this test, but the cut below leaves e = 0 and it
            // is rejected there.
            if (s + e < c) return false;
            const float right = s + e;  // before any cut
            float start = s;
            if (s < c) {
                const float f = (c - s) / e;
                t += dt * f;
                dt = dt * (1.0f - f);
                start = c;
                e = right - c;
            }
            if (right > c + ce) {
                e = c + ce - start;
                dt *= (c + ce - start) / (right - start);
            }
            // The test uses the original s. On false the caller returns at once, so the partly
            // changed values are never used.
            if (s > c + ce || e == 0.0f) return false;
            s = start;
            return true;
        };
        // If either axis leaves nothing, the image is not queued at all.
        if (!clipAxis(x, w, u, du, clip.x, clip.width)) return;
        if (!clipAxis(y, h, v, dv, clip.y, clip.height)) return;
    }
    // The texture pointer is stored as it is, so the texture must outlive the next flush that
    // draws the image.
    _images.push_back(DeferredImage{x, y, w, h, _state, texture, u, v, du, dv});
}

void Graphics::pushTranslation() { _translationStack.push_back(_translation); }

void Graphics::popTranslation()
{
    if (_translationStack.empty()) {
        return;  // unbalanced pop: keep the current translation
    }
    _translation = _translationStack.back();
    _translationStack.pop_back();
}

void Graphics::pushClip(const ClipRect& rect)
{
    // The clip is stored with the translation at push time added. This puts it in the same
    // absolute coordinates that drawImage compares against after adding its own translation.
    _clipStack.push_back(ClipRect{rect.x + _translation.x, rect.y + _translation.y, rect.width, rect.height});
}

void Graphics::popClip()
{
    // Popping an empty stack does nothing, as in popTranslation.
    if (!_clipStack.empty()) _clipStack.pop_back();
}

void Graphics::drawTexturedQuad(Point p, float w, float h, Texture* texture, Point uv, float du, float dv)
{
    VertexBuffer& vb = *_vertexBuffer;
    // A null texture counts as name 0, which equals the value drawImageList starts with, so it
    // does not trigger a rebind there.
    const int name = texture ? int(texture->name()) : 0;
    // On a texture change, the open batch is drawn and then reopened as triangles with the colour
    // saved and restored. A colour set just before this call therefore survives the flush.
    if (name != batchTexture) {
        batchTexture = name;
        const uint32_t color = vb.currentColor();
        const bool coloured = vb.coloured();
        vb.flush();
        vb.begin(GL_TRIANGLES);
        vb.restoreColor(color, coloured);
        if (texture) texture->forceBind();
    }
    const float x = p.x, y = p.y, u = uv.x, v = uv.y;
    // Two triangles, (top-left, top-right, bottom-right) and (top-left, bottom-right,
    // bottom-left), with u + du and v + dv at the far edges.
    vertex(vb, x, y, u, v);
    vertex(vb, x + w, y, u + du, v);
    vertex(vb, x + w, y + h, u + du, v + dv);
    vertex(vb, x, y, u, v);
    vertex(vb, x + w, y + h, u + du, v + dv);
    vertex(vb, x, y + h, u, v + dv);
}

// Together with emitRect and flushBatch, this lets callers build their own triangle batches on the
// shared buffer: open, emit, then flush.
void Graphics::beginTriangles() { _vertexBuffer->begin(GL_TRIANGLES); }

void Graphics::emitRect(Point p, float w, float h)
{
    VertexBuffer& vb = *_vertexBuffer;
    // Positions only, with no texture coordinate or colour: the caller sets the colour and
    // texturing first, as flush does with setColor and Image::drawVerticalLine does by turning
    // GL_TEXTURE_2D off.
    vb.pos(p.x, p.y);
    vb.pos(p.x + w, p.y);
    vb.pos(p.x + w, p.y + h);
    vb.pos(p.x, p.y);
    vb.pos(p.x + w, p.y + h);
    vb.pos(p.x, p.y + h);
}

void Graphics::flushBatch() { _vertexBuffer->flush(); }

void Graphics::drawImageList()
{
    VertexBuffer& vb = *_vertexBuffer;
    // Reset so that any quad with a real texture name switches and binds, even when that texture
    // was the last one bound in an earlier run.
    batchTexture = 0;
    // A batch that is open from earlier custom drawing is drawn first; the quads then start a
    // fresh batch at the first texture switch.
    vb.flush();
    vb.begin(GL_TRIANGLES);
    for (const DeferredImage& im : _images) {
        // The colour is set before each quad; drawTexturedQuad keeps it across its own flush.
        vb.setColor(im.state.r, im.state.g, im.state.b, im.state.a);
        drawTexturedQuad(Point{im.x, im.y}, im.width, im.height, im.texture, Point{im.u, im.v}, im.du, im.dv);
    }
    // This draws the last texture's quads. The list is not cleared here; flush and
    // flushImagesAdditive do that.
    vb.flush();
}

// Binds the dot picture's texture and gives its texture rectangle. Before the widget
// pictures are loaded there is no dot picture: the strips are then drawn untextured (solid)
// rather than with whatever texture happens to be bound.
void Graphics::bindDot(const Image* dot, float rect[4])
{
    // The default is the full unit rectangle, so strip texture coordinates stay in 0..1 when no
    // picture is bound.
    rect[0] = 0.0f;
    rect[1] = 0.0f;
    rect[2] = 1.0f;
    rect[3] = 1.0f;
    if (dot != nullptr && dot->texture() != nullptr) {
        gl().enable(GL_TEXTURE_2D);
        dot->texture()->bind();
        dot->textureRect(rect);
    } else {
        gl().disable(GL_TEXTURE_2D);
    }
}

void Graphics::flush()
{
    GlApi& g = gl();
    VertexBuffer& vb = *_vertexBuffer;
    // Alpha blending applies to every list; texturing is off for the rectangles, which emit no
    // texture coordinates.
    g.enable(GL_BLEND);
    g.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g.disable(GL_TEXTURE_2D);

    // Rectangles: one batch for the whole list.
    vb.begin(GL_TRIANGLES);
    for (const DeferredRect& r : _rects) {
        vb.setColor(r.state.r, r.state.g, r.state.b, r.state.a);
        emitRect(Point{r.x, r.y}, r.width, r.height);
    }
    vb.flush();

    // Images: consecutive quads of one texture share a draw call.
    g.enable(GL_TEXTURE_2D);
    drawImageList();

    float rect[4];
    // Tapered lines.
    bindDot(dotImage, rect);
    // Each tapered line gets its own batch of separate triangles. For the strip lists below, each
    // item needs its own strip, since one strip for several lines would draw connecting triangles
    // between them.
    for (const DeferredTaperedLine& t : _taperedLines) {
        vb.begin(GL_TRIANGLES);
        vb.setColor(t.state.r, t.state.g, t.state.b, t.state.a);
        emitTaperedLine(vb, rect, t.x0, t.y0, t.x1, t.y1, t.w0, t.w1);
        vb.flush();
    }
    // Path lines.
    bindDot(dotPathImage, rect);
    for (const DeferredLine& l : _pathLines) {
        vb.begin(GL_TRIANGLE_STRIP);
        vb.setColor(l.state.r, l.state.g, l.state.b, l.state.a);
        emitLineStrip(vb, rect, l.x0, l.y0, l.x1, l.y1, l.state.lineWidth);
        vb.flush();
    }
    // Lines.
    bindDot(dotImage, rect);
    for (const DeferredLine& l : _lines) {
        vb.begin(GL_TRIANGLE_STRIP);
        vb.setColor(l.state.r, l.state.g, l.state.b, l.state.a);
        emitLineStrip(vb, rect, l.x0, l.y0, l.x1, l.y1, l.state.lineWidth);
        vb.flush();
    }
    // Paths, with the same texture.
    for (const DeferredPath& p : _paths) {
        // Paths with fewer than two points are skipped here too, so no empty batch is begun and
        // flushed.
        if (p.points.size() < 2) continue;
        vb.begin(GL_TRIANGLE_STRIP);
        vb.setColor(p.state.r, p.state.g, p.state.b, p.state.a);
        emitPathStrip(vb, rect, p.points, p.state.lineWidth);
        vb.flush();
    }

    // Texturing stays enabled after a flush, also when there was no dot picture.
    g.enable(GL_TEXTURE_2D);

    checkGlError("Graphics::flush");

    // All six lists are emptied only after drawing, so each queued primitive is drawn by exactly
    // one flush. The translation and clip stacks are left as they are.
    _lines.clear();
    _pathLines.clear();
    _taperedLines.clear();
    _paths.clear();
    _rects.clear();
    _images.clear();
}

// Draws and empties only the image list, with additive blending (source plus destination). The
// other lists wait for the next flush, and the blend function stays additive until flush sets
// alpha blending again.
void Graphics::flushImagesAdditive()
{
    GlApi& g = gl();
    g.enable(GL_BLEND);
    g.blendFunc(GL_ONE, GL_ONE);
    g.enable(GL_TEXTURE_2D);
    drawImageList();
    _images.clear();
}

// ---------------------------------------------------------------- projection

void Graphics::ortho(float l, float r, float b, float t)
{
    // Column-major orthographic matrix mapping left..right and bottom..top to -1..1, with z
    // negated. Example: ortho(0, 320, 480, 0) gives m[0] = 2/320, m[5] = 2/(0 - 480), m[12] = -1
    // and m[13] = 1, so (0, 0) maps to (-1, 1), the top-left corner.
    float m[16] = {0};
    m[0] = 2.0f / (r - l);
    m[5] = 2.0f / (t - b);
    m[10] = -1.0f;
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = 0.0f;
    m[15] = 1.0f;
    std::copy(m, m + 16, _projection);
    // Every ortho resets the modelview to identity. Both matrices are loaded into GL's
    // fixed-function stacks, and the copies are kept for unproject.
    identityMatrix4(_modelview);
    GlApi& g = gl();
    g.matrixMode(GL_PROJECTION);
    g.loadMatrixf(_projection);
    g.matrixMode(GL_MODELVIEW);
    g.loadMatrixf(_modelview);
}

void Graphics::resetViewport()
{
    // The viewport is in pixels and the projection in points, so callers work in points at any
    // scale; 320 × 480 points at scale 2 give a 640 × 960 viewport, with the products truncated to
    // int.
    gl().viewport(0, 0, int(float(_width) * screenScale), int(float(_height) * screenScale));
    ortho(0.0f, float(_width), float(_height), 0.0f);
}

Point3 Graphics::unproject(float x, float y, float depth) const
{
    // Inverts modelview combined with projection, then maps window x and y (in points) and depth
    // 0..1 to -1..1 and divides by W. The affine inverse fits the orthographic matrices that ortho
    // sets.
    float m[16];
    multiplyMatrix4(_modelview, _projection, m);
    invertAffineMatrix4(m);
    const float xn = 2.0f * x / float(_width) - 1.0f;
    const float yn = 2.0f * y / float(_height) - 1.0f;
    const float zn = 2.0f * depth - 1.0f;
    const float X = m[0] * xn + m[4] * yn + m[8] * zn + m[12];
    const float Y = m[1] * xn + m[5] * yn + m[9] * zn + m[13];
    const float Z = m[2] * xn + m[6] * yn + m[10] * zn + m[14];
    const float W = m[3] * xn + m[7] * yn + m[11] * zn + m[15];
    return Point3{X / W, Y / W, Z / W};
}

Point Graphics::screenToWorld(Point touch) const
{
    // Touch y grows downward while unproject's window y grows upward, hence height - y. With the
    // screen projection from resetViewport, touch (0, 0) gives yn = 1, which maps back to world
    // (0, 0).
    const Point3 p = unproject(touch.x, float(_height) - touch.y, 0.0f);
    return Point{p.x, p.y};
}

// ---------------------------------------------------------------- text

void Graphics::drawText(Point p, const std::string& text)
{
    // The log gets the translated point whether or not a font exists, but the font itself is given
    // p without the translation.
    if (_textLog)
        _textLog->push_back({text, Point{p.x + _translation.x, p.y + _translation.y}, _fontSize, false, false, _state});
    if (mainFontSet) mainFontSet->drawText(p, text);
}

void Graphics::drawTextAligned(Point p, const std::string& text, bool centre, bool middle)
{
    if (_textLog)
        _textLog->push_back({text, Point{p.x + _translation.x, p.y + _translation.y}, _fontSize, centre, middle, _state});
    if (!mainFontSet) return;
    int lines = 0;
    int widest = 0;
    forEachPiece(text, '\n', [&](std::string_view line) {
        ++lines;
        if (centre) widest = std::max(widest, mainFontSet->textWidth(line));
    });
    if (centre) p.x -= float(widest) * 0.5f;
    if (middle) {
        const float block = 0.65f * float(mainFontSet->lineHeight()) / screenScale * float(lines);
        p.y += float(int(block)) * 0.5f;
    }
    mainFontSet->drawText(p, text);
}

void Graphics::setFontSize(int size)
{
    // The size is kept even without a font, so the text log and fontSize() still report it.
    _fontSize = size;
    if (mainFontSet) mainFontSet->selectSize(size);
}

float Graphics::textWidth(const std::string& text)
{
    return mainFontSet ? float(mainFontSet->textWidth(text)) : 0.0f;
}

std::u32string Graphics::drawnForm(const std::string& text) const
{
    if (mainFontSet) return mainFontSet->drawnForm(text);
    std::u32string bytes;
    // Without a font each byte becomes one code point, so a multi-byte UTF-8 sequence comes out as
    // several code points.
    for (const char c : text) bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}
