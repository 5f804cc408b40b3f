// Manual generator: lays out the manual's blocks on A4 pages of a cairo PDF surface in the
// interface face, with pictures of the controls from the artwork.
//
//   tessaro_manual --assets DIR --font FILE --out FILE.pdf
#include "ManualContent.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A4 in PostScript points (1/72 inch). With 56-point margins the text column is 595 − 112 = 483
// points wide, and text may not pass 842 − 56 = 786 points from the top.
constexpr double kPageWidth = 595.0;   // A4, points
constexpr double kPageHeight = 842.0;
constexpr double kMargin = 56.0;
constexpr double kTextWidth = kPageWidth - 2 * kMargin;
constexpr double kBodySize = 10.5;
// A line advances by its font size times this. Body text at 10.5 points moves down 10.5 × 1.45 ≈
// 15.2 points per line.
constexpr double kLineGap = 1.45;      // line height in font sizes
// Pictures are scaled down so that none is taller than this. Each row of pictures takes this
// height, whatever the pictures' real heights.
constexpr double kPictureHeight = 64;  // largest picture height, points

// Draws blocks top to bottom with one shared cursor `y`. Every drawing step first calls need()
// with the height it is about to take, so anything that would cross the bottom margin starts on a
// fresh page.
struct Typesetter {
  cairo_t* cr = nullptr;
  cairo_font_face_t* face = nullptr;
  std::string assets;
  // `words()` adds a line height before it draws, so after text `y` sits on the baseline of the
  // last line drawn.
  double y = kMargin;
  int pages = 1;
  // `main` treats any nonzero count as a failed run, even when the PDF itself was written.
  int missingPictures = 0;

  // The footer must be drawn before `cairo_show_page`, which ends the current page. The page
  // number it prints is the page being closed; the counter rises only after that.
  void newPage() {
    footer();
    cairo_show_page(cr);
    ++pages;
    y = kMargin;
  }
  // Sits at half the bottom margin, 28 points above the page edge and below the text area. It
  // leaves its small grey settings on the context, so every text step sets size and colour again
  // before drawing.
  void footer() {
    cairo_set_font_size(cr, 8);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    const std::string text = "Tessaro manual  " + std::to_string(pages);
    cairo_move_to(cr, kMargin, kPageHeight - kMargin / 2);
    cairo_show_text(cr, text.c_str());
  }
  // Breaks the page when `height` would cross 786. For example, y = 780 and need(15.2) gives 795.2
  // > 786, so a new page starts and `y` returns to 56.
  void need(double height) {
    if (y + height > kPageHeight - kMargin) newPage();
  }

  // Word-wrapped text starting at x, `indent` for the lines after the first.
  void words(const std::string& text, double size, double x, double r, double g, double b) {
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, r, g, b);
    const double line = size * kLineGap;
    std::istringstream in(text);
    std::string word, current;
    auto flush = [&] {
      if (current.empty()) return;
      need(line);
      y += line;
      cairo_move_to(cr, x, y);
      cairo_show_text(cr, current.c_str());
      current.clear();
    };
    // Greedy wrapping. A word joins the current line while the joined text still fits; otherwise
    // the line is drawn and the word starts the next one. A single word wider than the column goes
    // on a line of its own, because the test requires a non-empty current line.
    while (in >> word) {
      const std::string candidate = current.empty() ? word : current + " " + word;
      cairo_text_extents_t ext;
      cairo_text_extents(cr, candidate.c_str(), &ext);
      // The room is the right edge (56 + 483 = 539) minus the start `x`. A bullet's text starts at
      // 72, so it gets 467 points.
      if (ext.x_advance > kMargin + kTextWidth - x && !current.empty()) {
        flush();
        current = word;
      } else {
        current = candidate;
      }
    }
    // Draws the last partial line. Text with no words draws nothing and leaves `y` unchanged.
    flush();
  }

  void pictures(const std::string& names) {
    std::istringstream in(names);
    std::string name;
    std::vector<cairo_surface_t*> images;
    while (in >> name) {
      const std::string path = assets + "/graphics/Images/" + name;
      // On a missing or unreadable file cairo returns an error surface rather than null. So the
      // status is checked, and that surface is still destroyed.
      cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
      if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "tessaro_manual: missing picture %s\n", path.c_str());
        ++missingPictures;
        cairo_surface_destroy(s);
        continue;
      }
      images.push_back(s);
    }
    // If no picture loaded, nothing is drawn and no vertical space is taken.
    if (images.empty()) return;
    need(kPictureHeight + 12);
    double x = kMargin;
    y += 8;
    for (cairo_surface_t* s : images) {
      const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
      // Never enlarges a picture. A picture 128 pixels tall gets scale 0.5; one 40 pixels tall
      // stays at 1.
      double scale = std::min(1.0, kPictureHeight / h);
      if (w * scale > kTextWidth) scale = kTextWidth / w;
      // Starts a new row when the picture would pass the right margin. The row steps down by the
      // full picture height plus 8 points.
      if (x + w * scale > kMargin + kTextWidth) {
        x = kMargin;
        y += kPictureHeight + 8;
        need(kPictureHeight + 8);
      }
      // Save and restore keep the translation and scale from reaching later text.
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      x += w * scale + 10;
      cairo_surface_destroy(s);
    }
    y += kPictureHeight + 4;
  }

  void block(const ManualBlock& b) {
    switch (b.kind) {
      case ManualBlock::Chapter:
        // A chapter at the very top of a page stays there; otherwise it opens a new page, so a
        // chapter heading never follows other text on its page.
        if (y > kMargin) newPage();
        words(b.text, 24, kMargin, 0.55, 0.05, 0.1);
        y += 10;
        break;
      case ManualBlock::Section:
        // Asks for 60 points so a section heading is not left alone at the bottom of a page.
        need(60);
        y += 8;
        words(b.text, 14, kMargin, 0.1, 0.1, 0.1);
        y += 2;
        break;
      case ManualBlock::Paragraph:
        words(b.text, kBodySize, kMargin, 0, 0, 0);
        y += 5;
        break;
      case ManualBlock::Bullet: {
        // Room is reserved before the dash, so any page break happens first. The dash then sits on
        // the same baseline, `y` plus one line, that `words()` uses for the first line of text.
        need(kBodySize * kLineGap);
        cairo_set_font_size(cr, kBodySize);
        cairo_set_source_rgb(cr, 0.55, 0.05, 0.1);
        cairo_move_to(cr, kMargin + 4, y + kBodySize * kLineGap);
        cairo_show_text(cr, "-");
        words(b.text, kBodySize, kMargin + 16, 0, 0, 0);
        y += 2;
        break;
      }
      case ManualBlock::Code:
        words(b.text, kBodySize - 1, kMargin + 16, 0.15, 0.25, 0.45);
        y += 4;
        break;
      case ManualBlock::Picture: pictures(b.text); break;
    }
  }
};

// Returns the value after the first occurrence of `name`, or null. The `i + 1 < argc` bound means
// a flag given last, with nothing after it, counts as absent.
const char* argument(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const char* assets = argument(argc, argv, "--assets");
  const char* fontPath = argument(argc, argv, "--font");
  const char* out = argument(argc, argv, "--out");
  if (!assets || !fontPath || !out) {
    std::fprintf(stderr, "usage: tessaro_manual --assets DIR --font FILE --out FILE.pdf\n");
    return 2;
  }
  FT_Library library;
  FT_Face ftFace;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath, 0, &ftFace) != 0) {
    std::fprintf(stderr, "tessaro_manual: cannot load the face %s\n", fontPath);
    return 1;
  }
  // Writes to the output name plus ".tmp" and renames only after every check passes. A failed run
  // therefore deletes its partial file and leaves the output path untouched.
  const std::string temporary = std::string(out) + ".tmp";
  cairo_surface_t* surface = cairo_pdf_surface_create(temporary.c_str(), kPageWidth, kPageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Tessaro manual");
  Typesetter t;
  t.cr = cairo_create(surface);
  // The cairo face wraps the FreeType face. That is why `ftFace` and the library are released only
  // after the cairo face has been destroyed.
  t.face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  t.assets = assets;
  cairo_set_font_face(t.cr, t.face);
  for (const ManualBlock& b : manualBlocks()) t.block(b);
  // `newPage()` runs only on overflow, so the last page gets its footer and is ended here.
  t.footer();
  cairo_show_page(t.cr);
  // Read before `cairo_destroy`. `cairo_surface_finish` then completes the PDF, and any write
  // error appears in the surface status taken after it.
  const cairo_status_t status = cairo_status(t.cr);
  cairo_destroy(t.cr);
  cairo_surface_finish(surface);
  const cairo_status_t surfaceStatus = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(t.face);
  FT_Done_Face(ftFace);
  FT_Done_FreeType(library);
  if (status != CAIRO_STATUS_SUCCESS || surfaceStatus != CAIRO_STATUS_SUCCESS || t.missingPictures) {
    std::fprintf(stderr, "tessaro_manual: the manual could not be written (%s, %d pictures missing)\n",
                 cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : surfaceStatus),
                 t.missingPictures);
    std::remove(temporary.c_str());
    return 1;
  }
  if (std::rename(temporary.c_str(), out) != 0) {
    std::perror("tessaro_manual: rename");
    return 1;
  }
  std::printf("tessaro_manual: %s, %d pages\n", out, t.pages);
  return 0;
}
