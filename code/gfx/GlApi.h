// The thin GL call layer: every gl* call of the core goes through one GlApi, so that the
// drawing code can run against real OpenGL ES 1.1 or against a recorder in tests.
//
// Main thread only (the thread that owns the GL context). One GlApi is current at a time;
// the surface that makes a context current installs a RealGlApi for it with setGlApi().
#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>
#include <string>
#include <vector>

class GlApi {
public:
    virtual ~GlApi() = default;

    // Core ES 1.1.
    virtual void enable(GLenum cap) = 0;
    virtual void disable(GLenum cap) = 0;
    virtual void blendFunc(GLenum src, GLenum dst) = 0;
    virtual void enableClientState(GLenum array) = 0;
    virtual void disableClientState(GLenum array) = 0;
    virtual void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) = 0;
    virtual void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) = 0;
    virtual void colorPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) = 0;
    virtual void drawArrays(GLenum mode, GLint first, GLsizei count) = 0;
    virtual void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
    virtual void genTextures(GLsizei n, GLuint* names) = 0;
    virtual void deleteTextures(GLsizei n, const GLuint* names) = 0;
    virtual void bindTexture(GLenum target, GLuint name) = 0;
    virtual void texParameteri(GLenum target, GLenum pname, GLint value) = 0;
    virtual void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                            GLsizei height, GLint border, GLenum format, GLenum type,
                            const void* pixels) = 0;
    virtual void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                               GLsizei height, GLenum format, GLenum type, const void* pixels) = 0;
    virtual void pixelStorei(GLenum pname, GLint value) = 0;
    virtual void viewport(GLint x, GLint y, GLsizei width, GLsizei height) = 0;
    virtual void matrixMode(GLenum mode) = 0;
    virtual void loadMatrixf(const GLfloat* m) = 0;
    virtual void loadIdentity() = 0;
    virtual void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
    virtual void clear(GLbitfield mask) = 0;
    virtual void getIntegerv(GLenum pname, GLint* out) = 0;
    virtual GLenum getError() = 0;
    virtual void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, void* pixels) = 0;
    virtual void finish() = 0;

    // GL_OES_framebuffer_object (extension entry points, loaded at run time).
    virtual void genFramebuffers(GLsizei n, GLuint* names) = 0;
    virtual void deleteFramebuffers(GLsizei n, const GLuint* names) = 0;
    virtual void bindFramebuffer(GLenum target, GLuint name) = 0;
    virtual void framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget,
                                      GLuint texture, GLint level) = 0;
    virtual void genRenderbuffers(GLsizei n, GLuint* names) = 0;
    virtual void deleteRenderbuffers(GLsizei n, const GLuint* names) = 0;
    virtual void bindRenderbuffer(GLenum target, GLuint name) = 0;
    virtual void renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width,
                                     GLsizei height) = 0;
    virtual void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget,
                                         GLuint renderbuffer) = 0;
    virtual GLenum checkFramebufferStatus(GLenum target) = 0;
};

// The GlApi every drawing call uses. Aborts with a message when none is installed.
GlApi& gl();
// Installs api as the current call layer (nullptr uninstalls). The caller keeps ownership.
void setGlApi(GlApi* api);
// The current call layer or nullptr.
GlApi* currentGlApi();
// In builds with assertions: reads glGetError and, on an error, prints it with the name of the
// step that caused it ("GL error 0x0502 after Image::beginRender"). Returns the error.
GLenum checkGlError(const char* after);

// Resolves an extension entry point by name: eglGetProcAddress or SDL_GL_GetProcAddress.
using GlProcLoader = void* (*)(const char* name);

// Forwards every call to the system's libGLESv1_CM; the OES framebuffer functions come
// from the loader the surface provides.
class RealGlApi final : public GlApi {
public:
    explicit RealGlApi(GlProcLoader loader);
    // False when the context lacks GL_OES_framebuffer_object (render targets then cannot work).
    bool hasFramebufferObjects() const;

    void enable(GLenum cap) override;
    void disable(GLenum cap) override;
    void blendFunc(GLenum src, GLenum dst) override;
    void enableClientState(GLenum array) override;
    void disableClientState(GLenum array) override;
    void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override;
    void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override;
    void colorPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override;
    void drawArrays(GLenum mode, GLint first, GLsizei count) override;
    void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
    void genTextures(GLsizei n, GLuint* names) override;
    void deleteTextures(GLsizei n, const GLuint* names) override;
    void bindTexture(GLenum target, GLuint name) override;
    void texParameteri(GLenum target, GLenum pname, GLint value) override;
    void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                    GLsizei height, GLint border, GLenum format, GLenum type,
                    const void* pixels) override;
    void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                       GLsizei height, GLenum format, GLenum type, const void* pixels) override;
    void pixelStorei(GLenum pname, GLint value) override;
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height) override;
    void matrixMode(GLenum mode) override;
    void loadMatrixf(const GLfloat* m) override;
    void loadIdentity() override;
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
    void clear(GLbitfield mask) override;
    void getIntegerv(GLenum pname, GLint* out) override;
    GLenum getError() override;
    void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                    void* pixels) override;
    void finish() override;

    void genFramebuffers(GLsizei n, GLuint* names) override;
    void deleteFramebuffers(GLsizei n, const GLuint* names) override;
    void bindFramebuffer(GLenum target, GLuint name) override;
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture,
                              GLint level) override;
    void genRenderbuffers(GLsizei n, GLuint* names) override;
    void deleteRenderbuffers(GLsizei n, const GLuint* names) override;
    void bindRenderbuffer(GLenum target, GLuint name) override;
    void renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width,
                             GLsizei height) override;
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget,
                                 GLuint renderbuffer) override;
    GLenum checkFramebufferStatus(GLenum target) override;

private:
    PFNGLGENFRAMEBUFFERSOESPROC _genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC _deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC _bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC _framebufferTexture2D = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC _genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC _deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC _bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC _renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC _framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC _checkFramebufferStatus = nullptr;
};

// One recorded call: its name ("drawArrays", "bindTexture" ...) and its numeric arguments.
// A drawArrays record also holds a copy of the vertices it drew, read through the client
// arrays that were enabled at that moment.
struct GlCall {
    std::string name;
    std::vector<double> args;
    // drawArrays only: per vertex x, y; s, t when the texture-coordinate array was enabled;
    // the packed colour when the colour array was enabled.
    std::vector<float> positions;
    std::vector<float> texCoords;
    std::vector<uint32_t> colors;
};

// Records every call in order and keeps the little state a caller may read back (texture
// and framebuffer names, bindings, enabled client arrays). Draws nothing. For CPU-level tests.
class RecordingGlApi final : public GlApi {
public:
    std::vector<GlCall> calls;

    void reset() { calls.clear(); }
    // The recorded calls with this name, in order.
    std::vector<GlCall> callsNamed(const std::string& name) const;
    size_t countNamed(const std::string& name) const;
    // The names of all calls in order (handy for order checks).
    std::vector<std::string> names() const;

    void enable(GLenum cap) override;
    void disable(GLenum cap) override;
    void blendFunc(GLenum src, GLenum dst) override;
    void enableClientState(GLenum array) override;
    void disableClientState(GLenum array) override;
    void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override;
    void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override;
    void colorPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override;
    void drawArrays(GLenum mode, GLint first, GLsizei count) override;
    void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
    void genTextures(GLsizei n, GLuint* names) override;
    void deleteTextures(GLsizei n, const GLuint* names) override;
    void bindTexture(GLenum target, GLuint name) override;
    void texParameteri(GLenum target, GLenum pname, GLint value) override;
    void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                    GLsizei height, GLint border, GLenum format, GLenum type,
                    const void* pixels) override;
    void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                       GLsizei height, GLenum format, GLenum type, const void* pixels) override;
    void pixelStorei(GLenum pname, GLint value) override;
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height) override;
    void matrixMode(GLenum mode) override;
    void loadMatrixf(const GLfloat* m) override;
    void loadIdentity() override;
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
    void clear(GLbitfield mask) override;
    void getIntegerv(GLenum pname, GLint* out) override;
    GLenum getError() override;
    void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                    void* pixels) override;
    void finish() override;

    void genFramebuffers(GLsizei n, GLuint* names) override;
    void deleteFramebuffers(GLsizei n, const GLuint* names) override;
    void bindFramebuffer(GLenum target, GLuint name) override;
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture,
                              GLint level) override;
    void genRenderbuffers(GLsizei n, GLuint* names) override;
    void deleteRenderbuffers(GLsizei n, const GLuint* names) override;
    void bindRenderbuffer(GLenum target, GLuint name) override;
    void renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width,
                             GLsizei height) override;
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget,
                                 GLuint renderbuffer) override;
    GLenum checkFramebufferStatus(GLenum target) override;

private:
    void record(const char* name, std::initializer_list<double> args);

    GLuint _nextTexture = 1;
    GLuint _nextFramebuffer = 1;
    GLuint _nextRenderbuffer = 1;
    GLint _boundFramebuffer = 0;
    GLint _boundTexture = 0;
    bool _vertexArray = false, _texCoordArray = false, _colorArray = false;
    const float* _vertexPtr = nullptr;
    const float* _texCoordPtr = nullptr;
    const uint32_t* _colorPtr = nullptr;
};
