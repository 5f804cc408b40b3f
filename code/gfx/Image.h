// Image: the textured rectangle of the interface, made from a bundle picture (an atlas
// sub-image on high-density screens, a loose PNG otherwise) or as a blank render target that
// widgets paint into once with the immediate shapes below.
//
// Main thread only. Render targets all paint through one shared framebuffer and do not nest.
#pragma once

#include "gfx/Point.h"

#include <GLES/gl.h>

#include <string>

class Texture;

class Image {
public:
    static constexpr int kMinRenderSize = 4;
    static constexpr int kMaxRenderSize = 2048;

    // Render target: each side clamped to 4 .. 2048; an owned texture without pixels, made when
    // it is first painted or drawn (many canvases are neither).
    Image(int width, int height);
    // A render target's side as that constructor clamps it.
    static int renderSide(int side);
    // Picture from a bundle path "graphics/....png". A missing picture prints
    // "texture not found: %s" and ends the program with status 1. A loose picture (1x screens)
    // takes its size from the file's header here and is decoded when first drawn: most pages are
    // never shown in a run, and their pictures then cost no memory.
    explicit Image(const std::string& path);
    // A picture on an existing texture: the image owns it when owned is true.
    Image(Texture* texture, bool owned, int width, int height, float u, float v, float du, float dv);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void draw(Point p);
    void drawScaled(Point p, float sx, float sy);

    // Starts painting into this render target (clear: fill with the clear colour first).
    // Refused (returns false, nothing bound) when the image does not own its texture: an atlas
    // sub-image shares a whole page.
    bool beginRender(bool clear);
    // Returns to the framebuffer saved by the last beginRender; nothing after a refused one.
    void endRender();

    void setClearColor(float r, float g, float b, float a);
    void setStrokeColor(float r, float g, float b, float alpha);
    void setLineWidth(float w);
    void setFillColor(float r, float g, float b, float alpha);

    // Immediate shapes: draw into whatever framebuffer is bound now.
    void drawLine(Point p, Point q);
    void drawCurve(Point p, Point q);
    void drawVerticalLine(Point p, Point q);
    void fillRoundedRect(Point origin, float width, float height, float radius);
    void drawDot(Point centre, float r);

    int width() const { return _width; }
    int height() const { return _height; }
    // Makes a pending texture (a canvas not yet painted, a picture not yet decoded) first.
    Texture* texture() const;
    bool ownsTexture() const { return _ownsTexture; }
    float u() const { return _u; }
    float v() const { return _v; }
    float du() const { return _du; }
    float dv() const { return _dv; }
    float lineWidth() const { return _lineWidth; }

    // The texture rectangle (u, v, du, dv) of this picture.
    void textureRect(float rect[4]) const;

private:
    void loadPicture(const std::string& path);
    void makePendingTexture() const;

    int _width = 0;
    int _height = 0;
    mutable Texture* _texture = nullptr;
    mutable bool _texturePending = false; // owned texture not made yet: a canvas, or _picturePath
    std::string _picturePath;             // a loose picture decoded on first use ("" for a canvas)
    std::string _bundlePath;              // as given, for the message when decoding fails
    bool _ownsTexture = false;
    float _du = 1.0f, _dv = 1.0f, _u = 0.0f, _v = 0.0f;
    float _clearR = 0.0f, _clearG = 0.0f, _clearB = 0.0f, _clearA = 0.0f;
    float _strokeR = 0.0f, _strokeG = 0.0f, _strokeB = 0.0f, _strokeA = 0.0f;
    float _lineWidth = 0.0f;
    bool _renderRefused = false;
    float _fillR = 0.0f, _fillG = 0.0f, _fillB = 0.0f, _fillA = 0.0f;
};

// The atlas key of a picture path: "graphics/" and ".png" cut, every '/' made '_'.
std::string atlasKeyForPath(const std::string& path);
// The loose-picture path: every '/' made '_', the first 9 characters cut, "graphics/Images/"
// put in front.
std::string loosePicturePath(const std::string& path);

// GL framebuffer shared by every render target (0 until the first one is made).
extern GLuint sharedFramebuffer;
// The framebuffer binding saved by the last Image::beginRender.
extern GLint savedFramebuffer;
