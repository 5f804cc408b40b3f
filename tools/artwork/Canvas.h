// Artwork generator: a cairo drawing context in points with the instrument's palette and
// the shapes every picture is built from (beds, panels, LEDs, engraved captions).
#pragma once

#include <cairo.h>

#include <string>

namespace art {

struct Rgb {
    double r, g, b;
};

// The one palette of the instrument. Everything drawn takes its colours from here.
namespace pal {
constexpr Rgb kBodyTop{0.145, 0.160, 0.180};
constexpr Rgb kBodyBottom{0.098, 0.110, 0.125};
constexpr Rgb kBed{0.062, 0.070, 0.080};
constexpr Rgb kPanelTop{0.200, 0.218, 0.243};
constexpr Rgb kPanelBottom{0.165, 0.180, 0.200};
constexpr Rgb kCaption{0.600, 0.640, 0.680};
constexpr Rgb kTitle{0.860, 0.885, 0.910};
constexpr Rgb kGreen{0.235, 0.880, 0.490};
constexpr Rgb kGreenDim{0.110, 0.260, 0.170};
constexpr Rgb kRed{1.000, 0.310, 0.270};
constexpr Rgb kRedDim{0.300, 0.110, 0.100};
constexpr Rgb kAmber{1.000, 0.760, 0.220};
constexpr Rgb kCapTop{0.330, 0.350, 0.375};
constexpr Rgb kCapBottom{0.180, 0.192, 0.210};
constexpr Rgb kKeyWhite{0.860, 0.870, 0.880};
constexpr Rgb kKeyBlack{0.150, 0.160, 0.175};
}  // namespace pal

enum class Align { Left, Centre, Right };

// One picture being drawn: a cairo context whose user space is in points.
class Canvas {
public:
    Canvas(cairo_t* cr, double scale) : _cr(cr), _scale(scale) {}

    cairo_t* cr() const { return _cr; }
    double scale() const { return _scale; }
    // Half a device pixel in points: add it to coordinates of 1-pixel lines to keep them crisp.
    double hairline() const { return 1.0 / _scale; }

    void setColour(Rgb c, double alpha = 1.0);
    void roundedRect(double x, double y, double w, double h, double r);
    void fillRounded(double x, double y, double w, double h, double r, Rgb c, double alpha = 1.0);
    void fillVertical(double x, double y, double w, double h, double r, Rgb top, Rgb bottom,
                      double alpha = 1.0);
    // Fills the rounded rectangle with a light line along its top (topAlpha, `band` points) and a
    // dark one along its bottom (bottomAlpha). Gradients instead of clipping keep this cheap.
    void edges(double x, double y, double w, double h, double r, double topAlpha, double bottomAlpha, double band);
    // Shadow falling from the top edge into a rounded rectangle, `depth` points deep.
    void innerShadow(double x, double y, double w, double h, double r, double depth, double alpha);
    // A recessed bed: darker inside, shadow on its upper inner edge, light on its lower outer edge.
    void bed(double x, double y, double w, double h, double r);
    // A raised module panel, a shade lighter than the body, lit from the top.
    void panel(double x, double y, double w, double h, double r);
    // A round LED of radius r, lit or dark, in the accent colour given.
    void led(double cx, double cy, double r, Rgb colour, bool lit);
    // A small horizontal LED bar.
    void ledBar(double x, double y, double w, double h, Rgb colour, bool lit);
    void line(double x0, double y0, double x1, double y1, double width, Rgb c, double alpha = 1.0);

    // Captions in the interface face: upper case is up to the caller; tracking in points.
    double textWidth(const std::string& text, double size, double tracking) const;
    void text(const std::string& text, double x, double baseline, double size, double tracking, Rgb c,
              Align align = Align::Left, double alpha = 1.0);
    // Text whose vertical centre (cap height) is at cy.
    void textCentred(const std::string& text, double cx, double cy, double size, double tracking, Rgb c,
                     double alpha = 1.0);
    // Engraved caption: dark shadow line below the light text.
    void engraved(const std::string& text, double cx, double cy, double size, Rgb c, double alpha = 1.0);

    void triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgb c,
                  double alpha = 1.0);

private:
    cairo_t* _cr;
    double _scale;
};

// The interface face, loaded once per thread from the path given to setFontPath.
void setFontPath(const std::string& path);
cairo_font_face_t* uiFace();

}  // namespace art
