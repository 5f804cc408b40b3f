// Images: bundle pictures, render targets and the immediate shapes painted into them.
#include "gfx/Image.h"

#include "gfx/AtlasPage.h"
#include "gfx/Graphics.h"
#include "gfx/PngDecode.h"
#include "gfx/ResourcePath.h"
#include "gfx/Texture.h"
#include "gfx/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// One framebuffer object serves every render target and is made on first need; each beginRender
// attaches its own texture to it.
GLuint sharedFramebuffer = 0;
// The binding from before the current beginRender, which endRender restores. It is a single slot,
// so a second beginRender before endRender overwrites it.
GLint savedFramebuffer = 0;

namespace {

// Prints the name on stdout, flushes so the line is written before exit, and ends the process with
// status 1; callers never get control back.
[[noreturn]] void textureNotFound(const std::string& what)
{
    std::printf("texture not found: %s\n", what.c_str());
    std::fflush(stdout);
    std::exit(1);
}

VertexBuffer& immediateBuffer()
{
    // Immediate shapes draw into the context's vertex buffer, so without a context the process
    // aborts with a message.
    if (mainGraphics == nullptr) {
        std::fprintf(stderr, "Image: immediate shapes need mainGraphics (create the Graphics first)\n");
        std::abort();
    }
    return mainGraphics->vertexBuffer();
}

// Soft-edged drawing: blending on, the dot picture bound with forceBind and its texture
// rectangle in rect. Without a dot picture (before the widget pictures are loaded) texturing
// is switched off, so nothing samples the render target's own texture while painting it.
void softShapeState(float rect[4])
{
    GlApi& g = gl();
    g.enable(GL_BLEND);
    g.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The default is the full unit rectangle, so strip texture coordinates stay in 0..1 when
    // texturing is off.
    rect[0] = 0.0f;
    rect[1] = 0.0f;
    rect[2] = 1.0f;
    rect[3] = 1.0f;
    if (dotImage != nullptr && dotImage->texture() != nullptr) {
        g.enable(GL_TEXTURE_2D);
        dotImage->texture()->forceBind();
        dotImage->textureRect(rect);
    } else {
        g.disable(GL_TEXTURE_2D);
    }
}

}  // namespace

std::string atlasKeyForPath(const std::string& path)
{
    // Drops the first 9 and the last 4 characters and turns slashes into underscores. Example:
    // "123456789ab/cdWXYZ" (18 characters) gives substr(9, 5) = "ab/cd", so the key is "ab_cd";
    // shorter than 13 characters gives an empty key.
    if (path.size() < 13) {
        return std::string();
    }
    std::string key = path.substr(9, path.size() - 13);
    std::replace(key.begin(), key.end(), '/', '_');
    return key;
}

std::string loosePicturePath(const std::string& path)
{
    std::string flat = path;
    std::replace(flat.begin(), flat.end(), '/', '_');
    // Slashes become underscores across the whole path, then the first 9 characters are dropped
    // and the rest goes under graphics/Images/. Example: "123456789ab/cd" gives
    // "graphics/Images/ab_cd"; a path of 9 characters or fewer gives only the directory.
    return "graphics/Images/" + (flat.size() > 9 ? flat.substr(9) : std::string());
}

int Image::renderSide(int side)
{
    // The clamp is done in float and the result truncated back to int.
    return int(std::clamp(float(side), float(kMinRenderSize), float(kMaxRenderSize)));
}

Image::Image(int width, int height)
{
    // The texture is not made here: the first texture() call creates a blank one of the clamped
    // size. Only the shared framebuffer is created now.
    _width = renderSide(width);
    _height = renderSide(height);
    _ownsTexture = true;
    _texturePending = true;
    if (sharedFramebuffer == 0) {
        gl().genFramebuffers(1, &sharedFramebuffer);
    }
}

Image::Image(const std::string& path) { loadPicture(path); }

// Wraps an existing texture region; owned decides whether the destructor deletes it, and no
// pending creation is set.
Image::Image(Texture* texture, bool owned, int width, int height, float u, float v, float du, float dv)
    : _width(width), _height(height), _texture(texture), _ownsTexture(owned), _du(du), _dv(dv), _u(u), _v(v)
{
}

Image::~Image()
{
    // Atlas sub-images have the flag cleared by loadPicture, so destroying one leaves its page
    // texture intact.
    if (_ownsTexture) delete _texture;
}

void Image::loadPicture(const std::string& path)
{
    // Above scale 1 every picture comes from the atlas pages; at scale 1 it is read as a loose PNG
    // file.
    if (screenScale > 1.0f) {
        buildAtlas();
        const std::string key = atlasKeyForPath(path);
        const AtlasEntry* found = nullptr;
        AtlasPage* page = nullptr;
        bool halved = false;
        // The plain key is searched on all pages first, then the @2x key. An @2x entry is stored
        // at double size, so a 64 × 32 entry found that way gives a 32 × 16 image.
        for (AtlasPage* p : atlasPages) {
            if ((found = p->find(key)) != nullptr) {
                page = p;
                break;
            }
        }
        if (found == nullptr) {
            for (AtlasPage* p : atlasPages) {
                if ((found = p->find(key + "@2x")) != nullptr) {
                    page = p;
                    halved = true;
                    break;
                }
            }
        }
        if (found == nullptr) {
            // When neither key is found, the message names the @2x key and the process ends.
            textureNotFound(key + "@2x");
        }
        _width = halved ? found->width / 2 : found->width;
        _height = halved ? found->height / 2 : found->height;
        _texture = page->texture();
        _ownsTexture = false;
        _u = found->u;
        _v = found->v;
        _du = found->du;
        _dv = found->dv;
        return;
    }
    // Only the size is read now; the pixels are decoded when the texture is first asked for.
    const std::string file = gfxBundlePath(loosePicturePath(path));
    int w = 0, h = 0;
    if (!readPngSize(file, w, h)) {
        // A missing picture is an installation fault: end with a failure status.
        textureNotFound(path);
    }
    _width = w;
    _height = h;
    _ownsTexture = true;
    _texturePending = true;
    _picturePath = file;
    _bundlePath = path;
    // A loose picture uses its texture whole: 0..1 on both axes.
    _du = _dv = 1.0f;
    _u = _v = 0.0f;
}

void Image::textureRect(float rect[4]) const
{
    rect[0] = _u;
    rect[1] = _v;
    rect[2] = _du;
    rect[3] = _dv;
}

Texture* Image::texture() const
{
    // Although texture() is const, its first call may create the texture and so make GL calls.
    if (_texturePending)
        makePendingTexture();
    return _texture;
}

void Image::makePendingTexture() const
{
    // The flag is cleared before the work, so the creation runs at most once.
    _texturePending = false;
    // Made in the middle of someone's drawing (a picture first drawn): the texture that was bound
    // is bound again afterwards, so a batch that relies on it is not disturbed.
    const int wasBound = boundTexture;
    if (_picturePath.empty()) {
        _texture = new Texture(_width, _height, nullptr);
    } else {
        std::vector<unsigned char> pixels;
        int w = 0, h = 0;
        // Decoding must succeed and give the same size that loadPicture read; otherwise the
        // process ends.
        if (!loadPngRGBA(_picturePath, pixels, w, h) || w != _width || h != _height)
            textureNotFound(_bundlePath);
        _texture = new Texture(w, h, pixels.data());
    }
    // The old texture is rebound only when something was bound (boundTexture >= 0) and it differs
    // from the new texture; boundTexture is updated to match.
    if (wasBound >= 0 && GLuint(wasBound) != _texture->name()) {
        gl().bindTexture(GL_TEXTURE_2D, GLuint(wasBound));
        boundTexture = wasBound;
    }
}

void Image::draw(Point p)
{
    // This queues rather than draws: the image goes through drawImage's translation and clip and
    // appears at the next flush. A pending texture is created on the first draw.
    if (mainGraphics) mainGraphics->drawImage(p, float(_width), float(_height), texture(), Point{_u, _v}, _du, _dv);
}

void Image::drawScaled(Point p, float sx, float sy)
{
    if (mainGraphics) {
        // Only the on-screen size scales; the texture rectangle stays the whole image's, so the
        // picture stretches.
        mainGraphics->drawImage(p, float(_width) * sx, float(_height) * sy, texture(), Point{_u, _v}, _du, _dv);
    }
}

bool Image::beginRender(bool clear)
{
    if (!_ownsTexture || texture() == nullptr) {
        // An atlas sub-image shares its page: attaching it would clear and paint the whole page.
        std::printf("Image::beginRender refused: the image does not own its texture\n");
        _renderRefused = true;
        return false;
    }
    _renderRefused = false;
    // The stroke half-width is reset to 0 on each render, so strokes need setLineWidth after
    // beginRender to have any width.
    _lineWidth = 0.0f;
    GlApi& g = gl();
    if (sharedFramebuffer == 0) {
        g.genFramebuffers(1, &sharedFramebuffer);
    }
    // The current binding is saved before the shared framebuffer is bound, so that endRender can
    // restore it.
    g.getIntegerv(GL_FRAMEBUFFER_BINDING_OES, &savedFramebuffer);
    g.bindFramebuffer(GL_FRAMEBUFFER_OES, sharedFramebuffer);
    g.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, _texture->name(), 0);
    g.viewport(0, 0, _width, _height);
    // Bottom 0 and top height put y = 0 at the bottom of the texture, unlike the screen's top-left
    // origin; this ortho also resets the modelview.
    if (mainGraphics) mainGraphics->ortho(0.0f, float(_width), 0.0f, float(_height));
    if (clear) {
        g.clearColor(_clearR, _clearG, _clearB, _clearA);
        g.clear(GL_COLOR_BUFFER_BIT);
    }
    checkGlError("Image::beginRender");
    return true;
}

void Image::endRender()
{
    if (_renderRefused) {
        _renderRefused = false;
        return;
    }
    // Restores the saved framebuffer, and through resetViewport the screen viewport and top-left
    // projection. A refused beginRender skips all of this and only clears the flag.
    gl().bindFramebuffer(GL_FRAMEBUFFER_OES, GLuint(savedFramebuffer));
    if (mainGraphics) mainGraphics->resetViewport();
}

void Image::setClearColor(float r, float g, float b, float a)
{
    _clearR = r;
    _clearG = g;
    _clearB = b;
    _clearA = a;
}

void Image::setStrokeColor(float r, float g, float b, float alpha)
{
    _strokeR = r;
    _strokeG = g;
    _strokeB = b;
    _strokeA = alpha;
}

void Image::setLineWidth(float w) { _lineWidth = w; }

void Image::setFillColor(float r, float g, float b, float alpha)
{
    _fillR = r;
    _fillG = g;
    _fillB = b;
    _fillA = alpha;
}

// Drawn at once into the current target rather than queued: one strip batch with the stroke colour
// and _lineWidth as the half-width.
void Image::drawLine(Point p, Point q)
{
    VertexBuffer& vb = immediateBuffer();
    float rect[4];
    softShapeState(rect);
    vb.begin(GL_TRIANGLE_STRIP);
    vb.setColor(_strokeR, _strokeG, _strokeB, _strokeA);
    emitLineStrip(vb, rect, p.x, p.y, q.x, q.y, _lineWidth);
    vb.flush();
}

void Image::drawCurve(Point p, Point q)
{
    VertexBuffer& vb = immediateBuffer();
    float rect[4];
    softShapeState(rect);
    // Quadratic Bézier from p to q with the control point (p.x, q.y).
    std::vector<std::pair<float, float>> points;
    points.reserve(17);
    // Seventeen points at t = 0, 1/16, …, 1. At t = 0.5 the point is (0.75 p.x + 0.25 q.x, 0.25
    // p.y + 0.75 q.y); the curve leaves p vertically and arrives at q horizontally.
    for (int k = 0; k <= 16; ++k) {
        const float t = float(k) / 16.0f;
        const float x = (1.0f - t * t) * p.x + t * t * q.x;
        const float y = (1.0f - t) * (1.0f - t) * p.y + (1.0f - (1.0f - t) * (1.0f - t)) * q.y;
        points.emplace_back(x, y);
    }
    vb.begin(GL_TRIANGLE_STRIP);
    vb.setColor(_strokeR, _strokeG, _strokeB, _strokeA);
    emitPathStrip(vb, rect, points, _lineWidth);
    vb.flush();
}

void Image::drawVerticalLine(Point p, Point q)
{
    VertexBuffer& vb = immediateBuffer();
    GlApi& g = gl();
    // A solid, untextured bar 1 unit wide from p to q.y, drawn as two triangles through
    // Graphics::emitRect; q.x is not used.
    g.disable(GL_TEXTURE_2D);
    g.color4f(1.0f, 1.0f, 1.0f, 1.0f);  // the bar is white whatever colour was current
    vb.begin(GL_TRIANGLES);
    mainGraphics->emitRect(p, 1.0f, q.y - p.y);
    vb.flush();
}

void Image::fillRoundedRect(Point origin, float w, float h, float r)
{
    VertexBuffer& vb = immediateBuffer();
    const float x = origin.x, y = origin.y;
    const float kPi = 3.14159265358979f;
    // Corner centres sit 1 + r inside the rectangle, in the order (min x, min y), (max x, min y),
    // (max x, max y), (min x, max y).
    const float cx[4] = {x + 1 + r, x + w - 1 - r, x + w - 1 - r, x + 1 + r};
    const float cy[4] = {y + 1 + r, y + 1 + r, y + h - 1 - r, y + h - 1 - r};
    float px[36], py[36];
    for (int corner = 0; corner < 4; ++corner) {
        for (int j = 0; j <= 8; ++j) {
            // Each corner gets 9 points over a quarter turn in steps of π/16. The first corner
            // starts at π and each next one a quarter turn later, so the 36 points run once round
            // the outline. Example: corner 0 goes from (cx - r, cy) to (cx, cy - r).
            const float phi = kPi + float(corner) * kPi * 0.5f + float(j) * kPi / 16.0f;
            px[corner * 9 + j] = cx[corner] + r * std::cos(phi);
            py[corner * 9 + j] = cy[corner] + r * std::sin(phi);
        }
    }

    // Soft edge: a band 2 units either side of the outline, textured with the dot's middle row.
    float rect[4];
    softShapeState(rect);
    const float L = rect[0], R = rect[0] + rect[2], TM = rect[1] + rect[3] * 0.5f;
    vb.begin(GL_TRIANGLE_STRIP);
    vb.setColor(_fillR, _fillG, _fillB, _fillA);
    for (int i = 0; i < 36; ++i) {
        // Each point takes the normal of the segment arriving at it, and point 0 the normal of the
        // segment leaving it. With r = 0 a corner's nine points coincide, giving zero length and a
        // zero offset.
        const int a = i == 0 ? 0 : i - 1;
        const int b = i == 0 ? 1 : i;
        float dx = px[b] - px[a], dy = py[b] - py[a];
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len > 0.0f) {
            dx /= len;
            dy /= len;
        } else {
            dx = dy = 0.0f;
        }
        const float nx = dy, ny = -dx;
        vb.texCoord(L, TM);
        vb.pos(px[i] + 2 * nx, py[i] + 2 * ny);
        vb.texCoord(R, TM);
        vb.pos(px[i] - 2 * nx, py[i] - 2 * ny);
    }
    vb.flush();

    // The fill.
    gl().disable(GL_TEXTURE_2D);
    vb.begin(GL_TRIANGLE_FAN);
    vb.setColor(_fillR, _fillG, _fillB, _fillA);
    for (int i = 0; i < 36; ++i) vb.pos(px[i], py[i]);
    vb.flush();
}

void Image::drawDot(Point centre, float r)
{
    // A square of side 2r - 1 with corner radius r/2. Example: r = 4 gives origin (cx - 4, cy -
    // 4), side 7 and radius 2.
    fillRoundedRect(Point{centre.x - r, centre.y - r}, 2 * r - 1, 2 * r - 1, r / 2);
}
