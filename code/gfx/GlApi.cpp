// The thin GL call layer: the real forwarding implementation and the test recorder.
#include "gfx/GlApi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The one installed call layer; it is not owned here, and every gl() call reads it.
GlApi* g_current = nullptr;
}

GlApi& gl()
{
    // Aborts instead of returning a reference through a null pointer; there is no fallback layer.
    if (g_current == nullptr) {
        std::fprintf(stderr, "GlApi: no GL call layer installed; the surface (EglContext or the "
                             "SDL window) must call setGlApi() once its context is current\n");
        std::abort();
    }
    return *g_current;
}

// Replaces the current layer without deleting the old one; after nullptr the next gl() aborts.
void setGlApi(GlApi* api) { g_current = api; }

// Lets a caller test for a layer without the abort gl() would cause.
GlApi* currentGlApi() { return g_current; }

GLenum checkGlError(const char* after)
{
#ifdef NDEBUG
    (void)after;
    return GL_NO_ERROR;
#else
    // With no layer installed this reports no error rather than aborting like gl().
    if (g_current == nullptr) return GL_NO_ERROR;
    // glGetError returns one pending error per call, so any further pending errors stay for later
    // checks.
    const GLenum error = g_current->getError();
    if (error != GL_NO_ERROR) std::fprintf(stderr, "GL error 0x%04x after %s\n", unsigned(error), after);
    return error;
#endif
}

// ---------------------------------------------------------------- RealGlApi

RealGlApi::RealGlApi(GlProcLoader loader)
{
    // With a null loader every extension pointer stays null: hasFramebufferObjects() is false and
    // the framebuffer calls below do nothing.
    if (loader == nullptr) {
        return;
    }
    // Each name is resolved on its own, so a loader that returns null for one leaves just that
    // pointer null.
    _genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(loader("glGenFramebuffersOES"));
    _deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(loader("glDeleteFramebuffersOES"));
    _bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(loader("glBindFramebufferOES"));
    _framebufferTexture2D =
        reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DOESPROC>(loader("glFramebufferTexture2DOES"));
    _genRenderbuffers =
        reinterpret_cast<PFNGLGENRENDERBUFFERSOESPROC>(loader("glGenRenderbuffersOES"));
    _deleteRenderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSOESPROC>(loader("glDeleteRenderbuffersOES"));
    _bindRenderbuffer =
        reinterpret_cast<PFNGLBINDRENDERBUFFEROESPROC>(loader("glBindRenderbufferOES"));
    _renderbufferStorage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEOESPROC>(loader("glRenderbufferStorageOES"));
    _framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>(
        loader("glFramebufferRenderbufferOES"));
    _checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(
        loader("glCheckFramebufferStatusOES"));
}

bool RealGlApi::hasFramebufferObjects() const
{
    // True only when all ten entry points resolved; one missing is enough to report no framebuffer
    // support.
    return _genFramebuffers && _deleteFramebuffers && _bindFramebuffer && _framebufferTexture2D &&
           _genRenderbuffers && _deleteRenderbuffers && _bindRenderbuffer && _renderbufferStorage &&
           _framebufferRenderbuffer && _checkFramebufferStatus;
}

// The core ES 1.1 calls forward straight to the linked functions with no checks or state.
void RealGlApi::enable(GLenum cap) { glEnable(cap); }
void RealGlApi::disable(GLenum cap) { glDisable(cap); }
void RealGlApi::blendFunc(GLenum src, GLenum dst) { glBlendFunc(src, dst); }
void RealGlApi::enableClientState(GLenum array) { glEnableClientState(array); }
void RealGlApi::disableClientState(GLenum array) { glDisableClientState(array); }
void RealGlApi::vertexPointer(GLint size, GLenum type, GLsizei stride, const void* ptr)
{
    glVertexPointer(size, type, stride, ptr);
}
void RealGlApi::texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* ptr)
{
    glTexCoordPointer(size, type, stride, ptr);
}
void RealGlApi::colorPointer(GLint size, GLenum type, GLsizei stride, const void* ptr)
{
    glColorPointer(size, type, stride, ptr);
}
void RealGlApi::drawArrays(GLenum mode, GLint first, GLsizei count) { glDrawArrays(mode, first, count); }
void RealGlApi::color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { glColor4f(r, g, b, a); }
void RealGlApi::genTextures(GLsizei n, GLuint* names) { glGenTextures(n, names); }
void RealGlApi::deleteTextures(GLsizei n, const GLuint* names) { glDeleteTextures(n, names); }
void RealGlApi::bindTexture(GLenum target, GLuint name) { glBindTexture(target, name); }
void RealGlApi::texParameteri(GLenum target, GLenum pname, GLint value)
{
    glTexParameteri(target, pname, value);
}
void RealGlApi::texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                           GLsizei height, GLint border, GLenum format, GLenum type,
                           const void* pixels)
{
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
void RealGlApi::texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                              GLsizei height, GLenum format, GLenum type, const void* pixels)
{
    glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}
void RealGlApi::pixelStorei(GLenum pname, GLint value) { glPixelStorei(pname, value); }
void RealGlApi::viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    glViewport(x, y, width, height);
}
void RealGlApi::matrixMode(GLenum mode) { glMatrixMode(mode); }
void RealGlApi::loadMatrixf(const GLfloat* m) { glLoadMatrixf(m); }
void RealGlApi::loadIdentity() { glLoadIdentity(); }
void RealGlApi::clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { glClearColor(r, g, b, a); }
void RealGlApi::clear(GLbitfield mask) { glClear(mask); }
void RealGlApi::getIntegerv(GLenum pname, GLint* out) { glGetIntegerv(pname, out); }
GLenum RealGlApi::getError() { return glGetError(); }
void RealGlApi::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                           GLenum type, void* pixels)
{
    glReadPixels(x, y, width, height, format, type, pixels);
}
void RealGlApi::finish() { glFinish(); }

// A missing extension entry point is a configuration fault of the surface; the calls then
// do nothing rather than jump through a null pointer.
void RealGlApi::genFramebuffers(GLsizei n, GLuint* names)
{
    if (_genFramebuffers) {
        _genFramebuffers(n, names);
    } else {
        // Without the entry point the names come back as 0, GL's "no object", instead of
        // uninitialised values; n is taken as non-negative, since it is cast to size_t for the
        // byte count.
        std::memset(names, 0, sizeof(GLuint) * static_cast<size_t>(n));
    }
}
void RealGlApi::deleteFramebuffers(GLsizei n, const GLuint* names)
{
    if (_deleteFramebuffers) _deleteFramebuffers(n, names);
}
void RealGlApi::bindFramebuffer(GLenum target, GLuint name)
{
    if (_bindFramebuffer) _bindFramebuffer(target, name);
}
void RealGlApi::framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget,
                                     GLuint texture, GLint level)
{
    if (_framebufferTexture2D) _framebufferTexture2D(target, attachment, texTarget, texture, level);
}
void RealGlApi::genRenderbuffers(GLsizei n, GLuint* names)
{
    if (_genRenderbuffers) {
        _genRenderbuffers(n, names);
    } else {
        std::memset(names, 0, sizeof(GLuint) * static_cast<size_t>(n));
    }
}
void RealGlApi::deleteRenderbuffers(GLsizei n, const GLuint* names)
{
    if (_deleteRenderbuffers) _deleteRenderbuffers(n, names);
}
void RealGlApi::bindRenderbuffer(GLenum target, GLuint name)
{
    if (_bindRenderbuffer) _bindRenderbuffer(target, name);
}
void RealGlApi::renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width,
                                    GLsizei height)
{
    if (_renderbufferStorage) _renderbufferStorage(target, internalFormat, width, height);
}
void RealGlApi::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget,
                                        GLuint renderbuffer)
{
    if (_framebufferRenderbuffer) _framebufferRenderbuffer(target, attachment, rbTarget, renderbuffer);
}
GLenum RealGlApi::checkFramebufferStatus(GLenum target)
{
    // 0 is not GL_FRAMEBUFFER_COMPLETE_OES, so a caller checking completeness sees a failure when
    // the entry point is missing.
    return _checkFramebufferStatus ? _checkFramebufferStatus(target) : 0;
}

// ---------------------------------------------------------------- RecordingGlApi

void RecordingGlApi::record(const char* name, std::initializer_list<double> args)
{
    // Arguments are widened to double; the vertex, texture-coordinate and colour vectors start
    // empty and only drawArrays fills them.
    calls.push_back(GlCall{name, std::vector<double>(args), {}, {}, {}});
}

// Returns copies of the matching records, drawArrays vertex data included, found by a linear scan
// of calls.
std::vector<GlCall> RecordingGlApi::callsNamed(const std::string& name) const
{
    std::vector<GlCall> out;
    for (const GlCall& c : calls) {
        if (c.name == name) out.push_back(c);
    }
    return out;
}

size_t RecordingGlApi::countNamed(const std::string& name) const
{
    size_t n = 0;
    for (const GlCall& c : calls) {
        if (c.name == name) ++n;
    }
    return n;
}

std::vector<std::string> RecordingGlApi::names() const
{
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const GlCall& c : calls) out.push_back(c.name);
    return out;
}

void RecordingGlApi::enable(GLenum cap) { record("enable", {double(cap)}); }
void RecordingGlApi::disable(GLenum cap) { record("disable", {double(cap)}); }
void RecordingGlApi::blendFunc(GLenum src, GLenum dst) { record("blendFunc", {double(src), double(dst)}); }

// Only the vertex, texture-coordinate and colour arrays are tracked; any other array is recorded
// but changes no state.
void RecordingGlApi::enableClientState(GLenum array)
{
    record("enableClientState", {double(array)});
    if (array == GL_VERTEX_ARRAY) _vertexArray = true;
    if (array == GL_TEXTURE_COORD_ARRAY) _texCoordArray = true;
    if (array == GL_COLOR_ARRAY) _colorArray = true;
}

void RecordingGlApi::disableClientState(GLenum array)
{
    record("disableClientState", {double(array)});
    if (array == GL_VERTEX_ARRAY) _vertexArray = false;
    if (array == GL_TEXTURE_COORD_ARRAY) _texCoordArray = false;
    if (array == GL_COLOR_ARRAY) _colorArray = false;
}

void RecordingGlApi::vertexPointer(GLint size, GLenum type, GLsizei stride, const void* ptr)
{
    // Only the pointer is kept for drawArrays; size, type and stride are recorded, but the
    // readback always treats the data as two packed floats per vertex.
    record("vertexPointer", {double(size), double(type), double(stride)});
    _vertexPtr = static_cast<const float*>(ptr);
}

void RecordingGlApi::texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* ptr)
{
    record("texCoordPointer", {double(size), double(type), double(stride)});
    _texCoordPtr = static_cast<const float*>(ptr);
}

void RecordingGlApi::colorPointer(GLint size, GLenum type, GLsizei stride, const void* ptr)
{
    record("colorPointer", {double(size), double(type), double(stride)});
    // Colours are read back as one packed 32-bit value per vertex.
    _colorPtr = static_cast<const uint32_t*>(ptr);
}

void RecordingGlApi::drawArrays(GLenum mode, GLint first, GLsizei count)
{
    // Records mode, first and count.
    record("drawArrays", {double(mode), double(first), double(count)});
    GlCall& c = calls.back();
    // The texture bound at draw time is appended as a fourth argument, so a test can tell which
    // texture each draw used.
    c.args.push_back(double(_boundTexture));
    // Copies vertices first to first+count-1 from the arrays enabled now: first 4, count 2 reads
    // floats 8 to 11 of the vertex array. The client pointers must still be valid at this call; a
    // disabled array or null pointer leaves its vector empty.
    for (GLint i = first; i < first + count; ++i) {
        if (_vertexArray && _vertexPtr) {
            c.positions.push_back(_vertexPtr[2 * i]);
            c.positions.push_back(_vertexPtr[2 * i + 1]);
        }
        if (_texCoordArray && _texCoordPtr) {
            c.texCoords.push_back(_texCoordPtr[2 * i]);
            c.texCoords.push_back(_texCoordPtr[2 * i + 1]);
        }
        if (_colorArray && _colorPtr) {
            c.colors.push_back(_colorPtr[i]);
        }
    }
}

// The four floats are widened to double as they are stored.
void RecordingGlApi::color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { record("color4f", {r, g, b, a}); }

void RecordingGlApi::genTextures(GLsizei n, GLuint* names)
{
    // Names count up from 1 and are never reused, even after deleteTextures; the n > 0 test avoids
    // reading names[0] when n is 0.
    for (GLsizei i = 0; i < n; ++i) names[i] = _nextTexture++;
    record("genTextures", {double(n), n > 0 ? double(names[0]) : 0.0});
}

void RecordingGlApi::deleteTextures(GLsizei n, const GLuint* names)
{
    // Only records; a deleted name stays in _boundTexture until another bindTexture.
    record("deleteTextures", {double(n), n > 0 ? double(names[0]) : 0.0});
}

void RecordingGlApi::bindTexture(GLenum target, GLuint name)
{
    record("bindTexture", {double(target), double(name)});
    // The last bound name is kept whatever the target, and getIntegerv and drawArrays read it
    // back.
    _boundTexture = GLint(name);
}

void RecordingGlApi::texParameteri(GLenum target, GLenum pname, GLint value)
{
    record("texParameteri", {double(target), double(pname), double(value)});
}

void RecordingGlApi::texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                GLsizei height, GLint border, GLenum format, GLenum type,
                                const void* pixels)
{
    // The pixels are not copied; the last argument is 1 or 0 for whether data was given, so an
    // allocation-only upload can be told apart.
    record("texImage2D", {double(target), double(level), double(internalFormat), double(width),
                          double(height), double(border), double(format), double(type),
                          pixels ? 1.0 : 0.0});
}

void RecordingGlApi::texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                   GLsizei height, GLenum format, GLenum type, const void*)
{
    // The pixel data is ignored altogether; only the region and format are recorded.
    record("texSubImage2D", {double(target), double(level), double(x), double(y), double(width),
                             double(height), double(format), double(type)});
}

void RecordingGlApi::pixelStorei(GLenum pname, GLint value) { record("pixelStorei", {double(pname), double(value)}); }

void RecordingGlApi::viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("viewport", {double(x), double(y), double(width), double(height)});
}

void RecordingGlApi::matrixMode(GLenum mode) { record("matrixMode", {double(mode)}); }

void RecordingGlApi::loadMatrixf(const GLfloat* m)
{
    record("loadMatrixf", {});
    // The record's arguments become the 16 matrix values, so m must point at 16 floats.
    calls.back().args.assign(m, m + 16);
}

void RecordingGlApi::loadIdentity() { record("loadIdentity", {}); }
void RecordingGlApi::clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { record("clearColor", {r, g, b, a}); }
void RecordingGlApi::clear(GLbitfield mask) { record("clear", {double(mask)}); }

void RecordingGlApi::getIntegerv(GLenum pname, GLint* out)
{
    record("getIntegerv", {double(pname)});
    // Only the framebuffer and 2D texture bindings are answered; every other query writes 0, so
    // out is always set.
    if (pname == GL_FRAMEBUFFER_BINDING_OES) {
        *out = _boundFramebuffer;
    } else if (pname == GL_TEXTURE_BINDING_2D) {
        *out = _boundTexture;
    } else {
        *out = 0;
    }
}

// Never reports an error, so checkGlError stays silent under the recorder.
GLenum RecordingGlApi::getError() { return GL_NO_ERROR; }

void RecordingGlApi::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                GLenum type, void* pixels)
{
    record("readPixels", {double(x), double(y), double(width), double(height), double(format), double(type)});
    // The readback is all zero bytes, and only for RGBA unsigned-byte reads; other formats leave
    // the buffer untouched.
    if (pixels && format == GL_RGBA && type == GL_UNSIGNED_BYTE) {
        std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
    }
}

void RecordingGlApi::finish() { record("finish", {}); }

void RecordingGlApi::genFramebuffers(GLsizei n, GLuint* names)
{
    // Framebuffer names come from their own counter starting at 1, independent of texture names,
    // so framebuffer 1 and texture 1 can coexist.
    for (GLsizei i = 0; i < n; ++i) names[i] = _nextFramebuffer++;
    record("genFramebuffers", {double(n), n > 0 ? double(names[0]) : 0.0});
}

void RecordingGlApi::deleteFramebuffers(GLsizei n, const GLuint* names)
{
    record("deleteFramebuffers", {double(n), n > 0 ? double(names[0]) : 0.0});
}

void RecordingGlApi::bindFramebuffer(GLenum target, GLuint name)
{
    record("bindFramebuffer", {double(target), double(name)});
    // The bound framebuffer is tracked so getIntegerv(GL_FRAMEBUFFER_BINDING_OES) reports it; 0
    // means the default framebuffer.
    _boundFramebuffer = GLint(name);
}

void RecordingGlApi::framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget,
                                          GLuint texture, GLint level)
{
    record("framebufferTexture2D", {double(target), double(attachment), double(texTarget),
                                    double(texture), double(level)});
}

void RecordingGlApi::genRenderbuffers(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; i < n; ++i) names[i] = _nextRenderbuffer++;
    // Only the count is recorded here, not the names handed out.
    record("genRenderbuffers", {double(n)});
}

void RecordingGlApi::deleteRenderbuffers(GLsizei n, const GLuint*) { record("deleteRenderbuffers", {double(n)}); }

void RecordingGlApi::bindRenderbuffer(GLenum target, GLuint name)
{
    // Unlike textures and framebuffers, the renderbuffer binding is not tracked.
    record("bindRenderbuffer", {double(target), double(name)});
}

void RecordingGlApi::renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width,
                                         GLsizei height)
{
    record("renderbufferStorage", {double(target), double(internalFormat), double(width), double(height)});
}

void RecordingGlApi::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget,
                                             GLuint renderbuffer)
{
    record("framebufferRenderbuffer", {double(target), double(attachment), double(rbTarget), double(renderbuffer)});
}

GLenum RecordingGlApi::checkFramebufferStatus(GLenum target)
{
    record("checkFramebufferStatus", {double(target)});
    // Always reports completeness, so code under test takes its success path.
    return GL_FRAMEBUFFER_COMPLETE_OES;
}
