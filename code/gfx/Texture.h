// One OpenGL ES texture object with a one-entry cache of the texture last bound.
//
// Main thread only. The cache (boundTexture) assumes one GL context: any code that binds a
// texture without going through bind/forceBind must call noteTextureBound (or invalidate).
#pragma once

#include <GLES/gl.h>

class Texture {
public:
    // Wraps an existing GL texture name: size 0, not owned, no GL call.
    explicit Texture(GLuint name);
    // Creates an owned RGBA texture of width x height from pixels (4 bytes per pixel, rows top
    // to bottom); null pixels give an uninitialised image. Linear filters, clamped edges.
    Texture(int width, int height, const unsigned char* pixels);
    // Deletes the GL texture when owned (and invalidates the bind cache).
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Replaces the top-left region of the texture bound now (callers bind first).
    virtual void update(int width, int height, const unsigned char* pixels);

    // Binds only when the name differs from the cached one.
    void bind();
    // Binds unconditionally and records the name.
    void forceBind();

    int width() const { return _width; }
    int height() const { return _height; }
    GLuint name() const { return _name; }
    bool owned() const { return _owned; }

private:
    int _width = 0;
    int _height = 0;
    GLuint _name = 0;
    bool _owned = false;
};

// GL name last bound through the cache; -1 when unknown.
extern int boundTexture;

// Keeps the cache right after a direct glBindTexture outside Texture::bind/forceBind.
void noteTextureBound(GLuint name);
// Forgets the cached binding (next bind always calls GL), e.g. after switching GL contexts.
void invalidateTextureBindCache();
