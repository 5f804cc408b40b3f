// Frame benchmark: CPU time of queuing and flushing a dense interface frame (about 200
// images, 100 lines and 50 text runs) on the headless EGL context. Prints figures per frame.
#include "font/FontSet.h"
#include "BenchClock.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Texture.h"
#include "shell/EglContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Frame size of the headless context and of the Graphics; the image positions below are taken
// modulo these sizes less 64, so each 48-pixel image stays inside the frame.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The first 50 frames are drawn but not recorded, so each Stats ends up with exactly kFrames (500)
// samples per run.
constexpr int kWarmupFrames = 50;
constexpr int kFrames = 500;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A GL layer that does nothing: isolates the drawing code's own CPU cost from the driver's.
class NullGlApi final : public GlApi {
public:
    // Every call is an empty body; only getError and checkFramebufferStatus return anything, both
    // 0, and 0 is GL_NO_ERROR, so error checks see no error.
    void enable(GLenum cap) override {}
    void disable(GLenum cap) override {}
    void blendFunc(GLenum src, GLenum dst) override {}
    void enableClientState(GLenum array) override {}
    void disableClientState(GLenum array) override {}
    void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override {}
    void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override {}
    void colorPointer(GLint size, GLenum type, GLsizei stride, const void* ptr) override {}
    void drawArrays(GLenum mode, GLint first, GLsizei count) override {}
    void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override {}
    void genTextures(GLsizei n, GLuint* names) override {}
    void deleteTextures(GLsizei n, const GLuint* names) override {}
    void bindTexture(GLenum target, GLuint name) override {}
    void texParameteri(GLenum target, GLenum pname, GLint value) override {}
    void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels) override {}
    void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) override {}
    void pixelStorei(GLenum pname, GLint value) override {}
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height) override {}
    void matrixMode(GLenum mode) override {}
    void loadMatrixf(const GLfloat* m) override {}
    void loadIdentity() override {}
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override {}
    void clear(GLbitfield mask) override {}
    void getIntegerv(GLenum pname, GLint* out) override {}
    GLenum getError() override { return 0; }
    void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) override {}
    void finish() override {}
    void genFramebuffers(GLsizei n, GLuint* names) override {}
    void deleteFramebuffers(GLsizei n, const GLuint* names) override {}
    void bindFramebuffer(GLenum target, GLuint name) override {}
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level) override {}
    void genRenderbuffers(GLsizei n, GLuint* names) override {}
    void deleteRenderbuffers(GLsizei n, const GLuint* names) override {}
    void bindRenderbuffer(GLenum target, GLuint name) override {}
    void renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) override {}
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbTarget, GLuint renderbuffer) override {}
    GLenum checkFramebufferStatus(GLenum target) override { return 0; }
};
#pragma GCC diagnostic pop

// Prefers the face bundled with the program and falls back to a fixed system path; if neither
// exists, FontSet construction throws and main skips the text runs.
std::string facePath()
{
    const std::string bundled = std::string(TESSARO_BUNDLE_DIR) + "assets/" + FontSet::kFacePath;
    if (std::filesystem::exists(bundled)) return bundled;
    return "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf";
}

// One timing series in seconds, printed in microseconds.
struct Stats {
    std::vector<double> samples;
    void add(double s) { samples.push_back(s); }
    void print(const char* what)
    {
        // Sorting lets the median and p95 be read by index: with 500 samples the median is element
        // 250 and p95 is element 475.
        std::sort(samples.begin(), samples.end());
        double sum = 0;
        for (double s : samples) sum += s;
        const double mean = sum / double(samples.size());
        std::printf("%-34s mean %8.1f us   median %8.1f us   p95 %8.1f us\n", what, mean * 1e6,
                    samples[samples.size() / 2] * 1e6, samples[samples.size() * 95 / 100] * 1e6);
    }
};

}  // namespace

int main()
{
    EglContext context;
    // Without a headless GL context the program prints why and still exits with 0, so a machine
    // lacking GL does not fail a benchmark run.
    if (!context.create(kWidth, kHeight)) {
        std::printf("frame_bench: no headless GL (%s); nothing measured\n", context.error().c_str());
        return 0;
    }
    // Set before Graphics and FontSet are built; the FontSet below is rasterised at this scale.
    screenScale = 1.0f;
    Graphics graphics(kWidth, kHeight);
    mainGraphics = &graphics;

    // A page-like texture shared by most pictures, and a second one for a few.
    std::vector<unsigned char> px(512 * 512 * 4, 200);
    Texture page(512, 512, px.data());
    Texture other(64, 64, px.data());
    std::vector<unsigned char> dotPx(16 * 16 * 4, 255);
    Image dot(new Texture(16, 16, dotPx.data()), true, 16, 16, 0, 0, 1, 1);
    // Both globals point at this stack object, so main clears them before returning.
    dotImage = &dot;
    dotPathImage = &dot;

    // Stays null if FontSet throws; then the frame loop draws no text and the header reports 0
    // text runs.
    FontSet* fonts = nullptr;
    try {
        fonts = new FontSet(screenScale, facePath());
    } catch (const std::exception& e) {
        std::printf("frame_bench: no UI face (%s); text runs skipped\n", e.what());
    }
    mainFontSet = fonts;

    // Times one labelled series: queuing (t0 to t1), flush alone (t1 to t2), flush plus glFinish
    // (t1 to t3) and process CPU over queue and flush.
    auto run = [&](const char* label, bool finish) {
        Stats queue, flush, flushAndFinish, cpuFrame;
        for (int frame = 0; frame < kWarmupFrames + kFrames; ++frame) {
            const double cpu0 = cpuSeconds();
            const double t0 = wallSeconds();
            graphics.pushClip(ClipRect{0, 0, float(kWidth), float(kHeight)});
            for (int i = 0; i < 200; ++i) {
                // Every twentieth image (10 of 200) uses the second texture, so the queue has
                // texture changes to handle.
                Texture* t = (i % 20 == 19) ? &other : &page;
                const float x = float((i * 37) % (kWidth - 64));
                const float y = float((i * 53) % (kHeight - 64));
                // The draw state is reset before each image as a real frame would, so its cost is
                // part of the queue time.
                graphics.state() = DrawState{1, 1, 1, 0.9f, 1};
                graphics.drawImage(Point{x, y}, 48, 48, t, Point{0.1f, 0.2f}, 0.1f, 0.1f);
            }
            graphics.popClip();
            for (int i = 0; i < 100; ++i) {
                graphics.state() = DrawState{0.2f, 0.8f, 1.0f, 1.0f, 1.5f};
                // 0.0628 rad per line spans about one full turn over 100 lines; frame * 0.01 turns
                // the whole fan a little each frame.
                const float a = float(i) * 0.0628f + float(frame) * 0.01f;
                graphics.line(512, 384, 512 + 300 * std::cos(a), 384 + 300 * std::sin(a));
            }
            if (fonts != nullptr) {
                // The four sizes cycle with i, so consecutive runs switch font size; i % 5 and i /
                // 5 lay the 50 runs out as 5 columns by 10 rows.
                const int sizes[] = {12, 15, 20, 30};
                for (int i = 0; i < 50; ++i) {
                    graphics.setFontSize(sizes[i % 4]);
                    graphics.state() = DrawState{1, 1, 1, 1, 1};
                    graphics.drawText(Point{float(20 + (i % 5) * 200), float(40 + (i / 5) * 70)}, "Cutoff 1234.5 Hz");
                }
            }
            const double t1 = wallSeconds();
            graphics.flush();
            const double t2 = wallSeconds();
            // CPU time is read before glFinish, so the CPU figure leaves out the wait for the GL
            // work to complete.
            const double cpu1 = cpuSeconds();
            // Only the real-context run waits here; with GL calls discarded there is nothing to
            // wait for.
            if (finish) gl().finish();
            const double t3 = wallSeconds();
            if (frame >= kWarmupFrames) {
                queue.add(t1 - t0);
                flush.add(t2 - t1);
                flushAndFinish.add(t3 - t1);
                cpuFrame.add(cpu1 - cpu0);
            }
        }
        std::printf("-- %s\n", label);
        queue.print("queue (wall)");
        flush.print("flush, GL calls issued (wall)");
        if (finish) flushAndFinish.print("flush + glFinish (wall)");
        cpuFrame.print("queue + flush (process CPU)");
    };

    std::printf("frame_bench: %d frames of 200 images, 100 lines, %d text runs on %dx%d\n", kFrames,
                fonts ? 50 : 0, kWidth, kHeight);
    // Real GL first, then the same frames with every GL call going to nullGl; the gap between the
    // two is the driver's share.
    run("headless EGL (Mesa software GL)", true);
    NullGlApi nullGl;
    setGlApi(&nullGl);
    run("drawing code alone (GL calls discarded)", false);
    // Restores the context's GL layer before nullGl goes out of scope at the end of main.
    setGlApi(context.glApi());
    // The font set and the globals pointing at stack objects are cleared before those objects are
    // destroyed.
    delete fonts;
    mainFontSet = nullptr;
    dotImage = dotPathImage = nullptr;
    mainGraphics = nullptr;
    return 0;
}
