// Shared helpers of the drawing tests: a recorded GL layer installed for one test, a
// Graphics made the main one, temporary folders and small PNG writers.
#pragma once

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Texture.h"
#include "gfx/GlApi.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Installs a RecordingGlApi and a fresh mainGraphics for the lifetime of the object.
class RecordedGl {
public:
    // Saves the GL layer, main Graphics, screen scale and shared framebuffer before changing them,
    // because these are globals that every test shares; the destructor puts each one back.
    explicit RecordedGl(int width = 1024, int height = 768)
        : _previousApi(currentGlApi()), _previousGraphics(mainGraphics), _previousScale(screenScale),
          _previousFramebuffer(sharedFramebuffer)
    {
        sharedFramebuffer = 0;
        setGlApi(&api);
        // The bind cache and batchTexture are reset after the recording layer is installed, so a
        // texture bound under an earlier layer or test is not taken as already bound and its bind
        // still reaches the recorder.
        invalidateTextureBindCache();
        batchTexture = -1;
        screenScale = 1.0f;
        graphics = new Graphics(width, height);
        mainGraphics = graphics;
        // Drops the calls made while the Graphics was being built, so a test sees only the calls
        // from its own drawing.
        api.reset();
    }
    // The Graphics is deleted while the recorder is still installed, so any GL calls its teardown
    // makes go to the recorder; only after that is the earlier layer restored.
    ~RecordedGl()
    {
        delete graphics;
        mainGraphics = _previousGraphics;
        screenScale = _previousScale;
        sharedFramebuffer = _previousFramebuffer;
        invalidateTextureBindCache();
        setGlApi(_previousApi);
    }
    // A copy would restore the saved globals twice and delete graphics twice, so copying is
    // forbidden.
    RecordedGl(const RecordedGl&) = delete;
    RecordedGl& operator=(const RecordedGl&) = delete;

    // The recorder that tests inspect through names(), callsNamed() and countNamed(); graphics is
    // owned here and is also installed as mainGraphics.
    RecordingGlApi api;
    Graphics* graphics = nullptr;

private:
    GlApi* _previousApi;
    Graphics* _previousGraphics;
    float _previousScale;
    GLuint _previousFramebuffer;
};

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
    // NUL-terminated buffer; if it fails, path stays empty and the destructor removes nothing.
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaro-gfx-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        path = made ? made : "";
    }
    ~ScratchDir()
    {
        // The error_code overload is used so that a failed removal cannot throw from a destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& relative) const { return path + "/" + relative; }
    std::string path;
};

// Writes a PNG with libpng: colorType/bitDepth as libpng names them, rows of raw samples.
inline bool writePng(const std::string& path, int width, int height, int colorType, int bitDepth,
                     const std::vector<unsigned char>& data, const std::vector<png_color>& palette = {},
                     const std::vector<unsigned char>& trnsAlpha = {}, const png_color_16* trnsColor = nullptr)
{
    // Parent folders are created first so that tests can write to nested paths inside a
    // ScratchDir.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp to this point, where both structs are freed and the file is
    // closed before returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // Either per-entry alpha values for a palette or a single transparent colour is passed; an
    // empty vector is passed as null with a count of 0.
    if (!trnsAlpha.empty() || trnsColor) {
        png_set_tRNS(png, info, trnsAlpha.empty() ? nullptr : trnsAlpha.data(), int(trnsAlpha.size()),
                     const_cast<png_color_16*>(trnsColor));
    }
    png_write_info(png, info);
    // libpng derives the row size from width, bit depth and channel count, and data must hold
    // height rows packed that tightly; for example 8-bit RGBA at width 3 gives 12 bytes per row.
    const size_t rowBytes = png_get_rowbytes(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<unsigned char*>(data.data() + size_t(y) * rowBytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// An RGBA picture of one colour.
inline bool writeSolidPng(const std::string& path, int width, int height, unsigned char r, unsigned char g,
                          unsigned char b, unsigned char a)
{
    // Four bytes per pixel in r, g, b, a order; for example 2 x 3 pixels gives 24 bytes.
    std::vector<unsigned char> data(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < data.size(); i += 4) {
        data[i] = r;
        data[i + 1] = g;
        data[i + 2] = b;
        data[i + 3] = a;
    }
    return writePng(path, width, height, PNG_COLOR_TYPE_RGBA, 8, data);
}
