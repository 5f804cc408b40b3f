// Texture objects and the one-entry bind cache.
#include "gfx/Texture.h"

#include "gfx/GlApi.h"

int boundTexture = -1;

void noteTextureBound(GLuint name) { boundTexture = int(name); }

void invalidateTextureBindCache() { boundTexture = -1; }

Texture::Texture(GLuint name) : _name(name) {}

Texture::Texture(int width, int height, const unsigned char* pixels) : _width(width), _height(height), _owned(true)
{
    GlApi& g = gl();
    g.genTextures(1, &_name);
    // Bound directly (not through the cache), so the cache is told.
    g.bindTexture(GL_TEXTURE_2D, _name);
    noteTextureBound(_name);
    g.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

Texture::~Texture()
{
    if (_owned) {
        // GL may hand the name out again, so the cache cannot trust it any more.
        boundTexture = -1;
        gl().deleteTextures(1, &_name);
    }
}

void Texture::update(int width, int height, const unsigned char* pixels)
{
    gl().texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void Texture::bind()
{
    if (int(_name) != boundTexture) {
        gl().bindTexture(GL_TEXTURE_2D, _name);
        boundTexture = int(_name);
    }
}

void Texture::forceBind()
{
    boundTexture = int(_name);
    gl().bindTexture(GL_TEXTURE_2D, _name);
}
