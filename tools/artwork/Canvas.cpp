// Artwork generator: the shared shapes and caption drawing in the interface face.
#include "Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace art {

namespace {

// Read only by the first uiFace call, so setFontPath has to run before any caption is measured or
// drawn; changing the path later has no effect on the face already loaded.
std::string g_fontPath;

// One face for every thread: cairo serialises its use of the FreeType face and shares the
// rasterised glyphs between threads, which a face per thread would rasterise again each time.
FT_Library g_library = nullptr;
FT_Face g_face = nullptr;
// Wraps g_face, which therefore has to stay open for as long as this cairo face is in use.
cairo_font_face_t* g_cairoFace = nullptr;
// Guards the lazy load, so the face is opened once for the whole process, whichever thread asks
// first.
std::once_flag g_faceOnce;

}  // namespace

void setFontPath(const std::string& path) { g_fontPath = path; }

cairo_font_face_t* uiFace()
{
    // Other threads calling at the same time wait until the load finishes. A failure to start
    // FreeType or to open the file ends the whole program with status 1 instead of drawing with no
    // face.
    std::call_once(g_faceOnce, [] {
        if (FT_Init_FreeType(&g_library) != 0) {
            std::fprintf(stderr, "artwork: FreeType failed to start\n");
            std::exit(1);
        }
        if (FT_New_Face(g_library, g_fontPath.c_str(), 0, &g_face) != 0) {
            std::fprintf(stderr, "artwork: cannot open the face %s\n", g_fontPath.c_str());
            std::exit(1);
        }
        g_cairoFace = cairo_ft_font_face_create_for_ft_face(g_face, 0);
    });
    return g_cairoFace;
}

void Canvas::setColour(Rgb c, double alpha) { cairo_set_source_rgba(_cr, c.r, c.g, c.b, alpha); }

void Canvas::roundedRect(double x, double y, double w, double h, double r)
{
    // Clamps the radius to half the shorter side: w 20, h 10, r 8 gives r 5, so the short ends
    // become half circles. A radius of zero or less gives a plain rectangle.
    r = std::min(r, std::min(w, h) / 2);
    // Starts a separate sub-path so the first arc is not joined by a line to any current point
    // left in the path.
    cairo_new_sub_path(_cr);
    if (r <= 0) {
        cairo_rectangle(_cr, x, y, w, h);
        return;
    }
    // Corners run clockwise from the top right in cairo's y-down space; each cairo_arc adds the
    // straight edge from the previous arc's end.
    cairo_arc(_cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(_cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(_cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(_cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(_cr);
}

void Canvas::fillRounded(double x, double y, double w, double h, double r, Rgb c, double alpha)
{
    roundedRect(x, y, w, h, r);
    setColour(c, alpha);
    cairo_fill(_cr);
}

void Canvas::fillVertical(double x, double y, double w, double h, double r, Rgb top, Rgb bottom,
                          double alpha)
{
    // The gradient runs only along y, from the rectangle's top to its bottom, so x plays no part.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    roundedRect(x, y, w, h, r);
    cairo_set_source(_cr, p);
    cairo_fill(_cr);
    cairo_pattern_destroy(p);
}

void Canvas::bed(double x, double y, double w, double h, double r)
{
    // One device pixel in points, e.g. 0.5 at scale 2.
    const double px = hairline();
    // Light catch on the lower lip, below the opening.
    fillRounded(x, y, w, h + px, r, {1, 1, 1}, 0.05);
    // Covers all of the lighter fill above except its bottom strip, one device pixel high, which
    // is left as the lip's light.
    fillRounded(x, y, w, h, r, pal::kBed);
    // Inner shadow along the top edge: the light comes from above.
    innerShadow(x, y, w, h, r, std::min(10.0, h / 2), 0.55);
}

void Canvas::edges(double x, double y, double w, double h, double r, double topAlpha, double bottomAlpha,
                   double band)
{
    // Band height as a fraction of h, capped at one half so the top and bottom bands cannot cross:
    // h 40 and band 0.5 give t 0.0125.
    const double t = std::min(0.5, band / h);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, topAlpha);
    cairo_pattern_add_color_stop_rgba(p, t, 1, 1, 1, topAlpha);
    // A second stop at the same offset makes a hard step rather than a fade between the band and
    // the clear middle.
    cairo_pattern_add_color_stop_rgba(p, t, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 1 - t, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1 - t, 0, 0, 0, bottomAlpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, bottomAlpha);
    roundedRect(x, y, w, h, r);
    cairo_set_source(_cr, p);
    cairo_fill(_cr);
    cairo_pattern_destroy(p);
}

void Canvas::innerShadow(double x, double y, double w, double h, double r, double depth, double alpha)
{
    // Fades from alpha to nothing over `depth` points from the top; below that the pad extend of a
    // linear gradient keeps the last, transparent stop.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + depth);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    roundedRect(x, y, w, h, r);
    cairo_set_source(_cr, p);
    cairo_fill(_cr);
    cairo_pattern_destroy(p);
}

void Canvas::panel(double x, double y, double w, double h, double r)
{
    const double px = hairline();
    // Soft drop shadow.
    fillRounded(x, y + 1, w, h, r, {0, 0, 0}, 0.35);
    fillVertical(x, y, w, h, r, pal::kPanelTop, pal::kPanelBottom);
    // Top light on the upper edge, dark edge at the bottom.
    edges(x, y, w, h, r, 0.10, 0.35, px);
}

void Canvas::led(double cx, double cy, double r, Rgb c, bool lit)
{
    if (lit) {
        // Halo three radii wide, fading from 0.45 alpha at the centre to nothing at its rim.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r * 3);
        cairo_pattern_add_color_stop_rgba(glow, 0, c.r, c.g, c.b, 0.45);
        cairo_pattern_add_color_stop_rgba(glow, 1, c.r, c.g, c.b, 0);
        cairo_arc(_cr, cx, cy, r * 3, 0, 2 * M_PI);
        cairo_set_source(_cr, glow);
        cairo_fill(_cr);
        cairo_pattern_destroy(glow);
    }
    // Bezel.
    cairo_arc(_cr, cx, cy, r + hairline(), 0, 2 * M_PI);
    // Dark ring one device pixel wider than the lens, drawn before it so only the rim remains.
    setColour({0, 0, 0}, 0.6);
    cairo_fill(_cr);
    // The highlight's focus sits up and to the left of the centre, so the lens looks lit from
    // above.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.4, 0, cx, cy, r);
    if (lit) {
        // Lit lens: centre halfway to white (green 0.235 becomes 0.6175), pure colour at mid
        // radius, 75 % at the rim.
        cairo_pattern_add_color_stop_rgb(p, 0, 0.5 + c.r * 0.5, 0.5 + c.g * 0.5, 0.5 + c.b * 0.5);
        cairo_pattern_add_color_stop_rgb(p, 0.5, c.r, c.g, c.b);
        cairo_pattern_add_color_stop_rgb(p, 1, c.r * 0.75, c.g * 0.75, c.b * 0.75);
    } else {
        // Dark lens: 32 % of the colour at the centre falling to 16 % at the rim.
        cairo_pattern_add_color_stop_rgb(p, 0, c.r * 0.32, c.g * 0.32, c.b * 0.32);
        cairo_pattern_add_color_stop_rgb(p, 1, c.r * 0.16, c.g * 0.16, c.b * 0.16);
    }
    cairo_arc(_cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(_cr, p);
    cairo_fill(_cr);
    cairo_pattern_destroy(p);
}

void Canvas::ledBar(double x, double y, double w, double h, Rgb c, bool lit)
{
    if (lit) {
        // Halo two points larger on every side; its radius grows by the same two points so its
        // ends stay round.
        fillRounded(x - 2, y - 2, w + 4, h + 4, h / 2 + 2, c, 0.25);
        fillRounded(x, y, w, h, h / 2, c);
        // Gloss over the top half, inset one point on each side.
        fillRounded(x + 1, y, w - 2, h / 2, h / 4, {1, 1, 1}, 0.35);
    } else {
        fillRounded(x, y, w, h, h / 2, {c.r * 0.25, c.g * 0.25, c.b * 0.25});
    }
}

void Canvas::line(double x0, double y0, double x1, double y1, double width, Rgb c, double alpha)
{
    cairo_move_to(_cr, x0, y0);
    cairo_line_to(_cr, x1, y1);
    cairo_set_line_width(_cr, width);
    setColour(c, alpha);
    cairo_stroke(_cr);
}

namespace {

// Grey antialiasing with hinting and hinted metrics turned off, so advances scale linearly with
// size and textWidth agrees with text at any device scale.
void selectFace(cairo_t* cr, double size)
{
    cairo_set_font_face(cr, uiFace());
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

// Lays glyphs out from origin (0, 0); glyph i is pushed right by i times tracking. Width is the
// plain advance plus tracking for each gap between glyphs: four glyphs at tracking 1.2 add 3.6.
// Empty text adds no tracking.
std::vector<cairo_glyph_t> layout(cairo_t* cr, const std::string& text, double tracking, double& width)
{
    cairo_scaled_font_t* sf = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(sf, 0, 0, text.data(), int(text.size()), &glyphs, &count, nullptr,
                                     nullptr, nullptr);
    // Copied out before cairo_glyph_free, since the array belongs to cairo's allocator.
    std::vector<cairo_glyph_t> out(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    for (int i = 0; i < count; ++i) out[size_t(i)].x += tracking * i;
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    width = ext.x_advance + tracking * std::max(0, count - 1);
    return out;
}

}  // namespace

double Canvas::textWidth(const std::string& text, double size, double tracking) const
{
    // Save and restore keep the face and font options from leaking into the caller's context
    // state.
    cairo_save(_cr);
    selectFace(_cr, size);
    double w = 0;
    layout(_cr, text, tracking, w);
    cairo_restore(_cr);
    return w;
}

void Canvas::text(const std::string& text, double x, double baseline, double size, double tracking, Rgb c,
                  Align align, double alpha)
{
    cairo_save(_cr);
    selectFace(_cr, size);
    double w = 0;
    std::vector<cairo_glyph_t> glyphs = layout(_cr, text, tracking, w);
    double x0 = x;
    // Centre alignment at x 100 with width 40 starts the first glyph at 80; Right starts it at 60.
    if (align == Align::Centre) x0 = x - w / 2;
    if (align == Align::Right) x0 = x - w;
    for (cairo_glyph_t& g : glyphs) {
        g.x += x0;
        g.y += baseline;
    }
    setColour(c, alpha);
    cairo_show_glyphs(_cr, glyphs.data(), int(glyphs.size()));
    cairo_restore(_cr);
}

// Size 10 centred at cy 20 puts the baseline at 23.5.
void Canvas::textCentred(const std::string& s, double cx, double cy, double size, double tracking, Rgb c,
                         double alpha)
{
    // League Spartan's cap height is 0.7 of the size; centring on it keeps captions optically centred.
    text(s, cx, cy + size * 0.35, size, tracking, c, Align::Centre, alpha);
}

void Canvas::engraved(const std::string& s, double cx, double cy, double size, Rgb c, double alpha)
{
    // Tracking grows with size: 12 % of an 8-point caption is 0.96 points.
    const double tracking = size * 0.12;
    // The shadow copy is one device pixel lower at 60 % of the alpha, drawn first so the light
    // text covers all but its lower edge.
    textCentred(s, cx, cy + hairline(), size, tracking, {0, 0, 0}, 0.6 * alpha);
    textCentred(s, cx, cy, size, tracking, c, alpha);
}

void Canvas::triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgb c, double alpha)
{
    cairo_move_to(_cr, x0, y0);
    cairo_line_to(_cr, x1, y1);
    cairo_line_to(_cr, x2, y2);
    cairo_close_path(_cr);
    setColour(c, alpha);
    cairo_fill(_cr);
}

}  // namespace art
