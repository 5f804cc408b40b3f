// Artwork generator: controls — buttons with LEDs, dial frames, keys, meters and small markers.
#include "Catalogue.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Any lamp other than Red gives green, None included; drawButton checks for None itself before
// lighting anything.
Rgb lampColour(Lamp l) { return l == Lamp::Red ? pal::kRed : pal::kGreen; }

// Linear blend per channel, with t unclamped: t = 0 gives a, t = 1 gives b; mixing with black at
// 0.25 keeps three quarters of each channel.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

}  // namespace

// Draws a push button over w by h: a recessed bed, a cap inset 2 pixels (3 when pressed), and then
// either an LED on the left with the label beside it or an LED bar above a centred label.
void drawButton(Canvas& c, double w, double h, const ButtonLook& look)
{
    cairo_t* cr = c.cr();
    // The corner radius is 18% of the shorter side, capped at 6; a 40 by 24 button gets 4.32.
    const double r = std::min(6.0, std::min(w, h) * 0.18);
    // The recess the cap sits in.
    c.bed(0.5, 0.5, w - 1, h - 1, r + 1);
    const double inset = look.pressed ? 3.0 : 2.0;
    // An unpressed cap is one pixel shorter so that its shadow, drawn 1.5 lower, shows beneath it;
    // a pressed cap is inset one pixel more each side and has no shadow.
    const double cx = inset, cy = inset, cw = w - 2 * inset, ch = h - 2 * inset - (look.pressed ? 0 : 1);
    Rgb top = look.dark ? Rgb{0.140, 0.148, 0.160} : pal::kCapTop;
    Rgb bottom = look.dark ? Rgb{0.075, 0.080, 0.088} : pal::kCapBottom;
    // Pressing darkens both ends, the top more, and swaps them so that the lighter shade ends up
    // at the bottom.
    if (look.pressed) {
        top = mix(top, {0, 0, 0}, 0.25);
        bottom = mix(bottom, {0, 0, 0}, 0.1);
        std::swap(top, bottom);
    }
    if (!look.pressed) {
        // Cap shadow onto the bed below it.
        c.fillRounded(cx, cy + 1.5, cw, ch, r, {0, 0, 0}, 0.6);
    }
    c.fillVertical(cx, cy, cw, ch, r, top, bottom);
    // A lit lamp tints the whole cap at 7% in the lamp's colour.
    if (look.lit && look.lamp != Lamp::None) {
        c.fillRounded(cx, cy, cw, ch, r, lampColour(look.lamp), 0.07);
    }
    // Top light on the cap's upper edge and a soft sheen; a pressed cap is out of the light.
    c.edges(cx, cy, cw, ch, r, look.pressed ? 0.04 : 0.16, 0.0, c.hairline());
    if (!look.pressed) {
        // The sheen fades from 6% white at the cap top to nothing halfway down.
        cairo_pattern_t* sheen = cairo_pattern_create_linear(0, cy, 0, cy + ch * 0.5);
        cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.06);
        cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0);
        c.roundedRect(cx, cy, cw, ch, r);
        cairo_set_source(cr, sheen);
        cairo_fill(cr);
        cairo_pattern_destroy(sheen);
    }

    const Rgb lamp = lampColour(look.lamp);
    // An unlit label uses the caption colour moved a fifth of the way toward the title colour.
    const Rgb labelColour = look.lit ? pal::kTitle : mix(pal::kCaption, pal::kTitle, 0.2);
    // Everything drawn on a pressed cap moves half a pixel down with it.
    const double dy = look.pressed ? 0.5 : 0.0;
    if (look.ledLeft) {
        // The LED radius is 11% of the cap height, kept within 2.5 to 4.5. A cap 30 high gives
        // 3.3, so the text starts 8 + 6.6 + 8 = 22.6 past the cap's left edge.
        const double ledR = std::clamp(ch * 0.11, 2.5, 4.5);
        double textX = cx + 10;
        if (look.lamp != Lamp::None) {
            c.led(cx + 8 + ledR, cy + ch / 2 + dy, ledR, lamp, look.lit);
            textX = cx + 8 + 2 * ledR + 8;
        }
        // `room` runs from the text start to 8 pixels short of the cap's right edge, and the label
        // is centred in it.
        const double room = cx + cw - 8 - textX;
        if (!look.label.empty()) {
            // The loop below shrinks the size by 0.5 while the label is wider than `room`, and
            // stops once the size is 7 or less, whether or not the label then fits.
            double size = look.labelSize;
            const double tracking = size * 0.1;
            while (size > 7 && c.textWidth(look.label, size, tracking) > room) size -= 0.5;
            // Alone, the label's baseline sits 0.35 of its size below the middle. With a
            // sub-label, the label moves above the middle and the sub-label goes below it at 80%
            // size in the caption colour.
            if (look.subLabel.empty()) {
                c.text(look.label, textX + room / 2, cy + ch / 2 + size * 0.35 + dy, size, size * 0.1, labelColour,
                       Align::Centre);
            } else {
                c.text(look.label, textX + room / 2, cy + ch / 2 - 2 + dy, size, size * 0.1, labelColour,
                       Align::Centre);
                c.text(look.subLabel, textX + room / 2, cy + ch / 2 + size * 0.8 + dy, size * 0.8, size * 0.08,
                       pal::kCaption, Align::Centre);
            }
        }
        // The left-LED layout ends here; what follows draws only the bar layout.
        return;
    }
    // LED bar above a centred label (or alone in the middle of a square cap).
    const bool hasLabel = !look.label.empty();
    // The bar is 42% of the cap width up to 18, and 7.5% of its height kept within 2.5 to 4. With
    // a label it sits at 22% of the height; alone it is centred.
    if (look.lamp != Lamp::None) {
        const double lw = std::min(cw * 0.42, 18.0);
        const double lh = std::clamp(ch * 0.075, 2.5, 4.0);
        const double ly = hasLabel ? cy + ch * 0.22 : cy + ch / 2 - lh / 2;
        c.ledBar(cx + cw / 2 - lw / 2, ly + dy, lw, lh, lamp, look.lit);
    }
    if (hasLabel) {
        double size = look.labelSize;
        while (size > 7 && c.textWidth(look.label, size, size * 0.1) > cw - 8) size -= 0.5;
        // With a bar the label baseline is fixed at 72% of the cap height; without one it is
        // centred as in the left-LED layout.
        const double baseline = look.lamp != Lamp::None ? cy + ch * 0.72 : cy + ch / 2 + size * 0.35;
        c.text(look.label, cx + cw / 2, baseline + dy, size, size * 0.1, labelColour, Align::Centre);
    }
}

// Draws a size by size knob for t in 0..1, clamped: a 270° track open at the bottom, a green value
// arc, a shadowed skirt with grip notches, a ringed cap and a pointer at the value's angle. A
// green dial's arc grows from the top in either direction, and it gets a mark at the top.
void drawDial(Canvas& c, double size, double t, bool green)
{
    cairo_t* cr = c.cr();
    const double cx = size / 2, cy = size / 2;
    const double sweep = 135.0 * M_PI / 180.0;  // either side of the top
    // Angles here run clockwise from twelve o'clock; cairo's zero points right, so a quarter turn
    // is taken off.
    auto cairoAngle = [](double fromTop) { return fromTop - M_PI / 2; };
    const double arcR = size * 0.435;
    const double arcW = size * 0.055;
    // Arc track.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, arcW);
    cairo_arc(cr, cx, cy, arcR, cairoAngle(-sweep), cairoAngle(sweep));
    c.setColour({0, 0, 0}, 0.55);
    cairo_stroke(cr);
    // Value arc: from the start for the plain dial, from the centre for the green (bipolar) one.
    const double a = -sweep + 2 * sweep * std::clamp(t, 0.0, 1.0);
    const double from = green ? 0.0 : -sweep;
    // A value within 0.001 rad of the arc's start draws no value arc at all.
    if (std::fabs(a - from) > 1e-3) {
        // Soft glow under the arc.
        cairo_set_line_width(cr, arcW * 2.4);
        // Below the start, as on a bipolar dial turned left, the arc must run counter-clockwise;
        // cairo_arc would add a full turn to the end angle and sweep the long way round.
        if (a > from)
            cairo_arc(cr, cx, cy, arcR, cairoAngle(from), cairoAngle(a));
        else
            cairo_arc_negative(cr, cx, cy, arcR, cairoAngle(from), cairoAngle(a));
        c.setColour(pal::kGreen, 0.16);
        cairo_stroke(cr);
        cairo_set_line_width(cr, arcW);
        if (a > from)
            cairo_arc(cr, cx, cy, arcR, cairoAngle(from), cairoAngle(a));
        else
            cairo_arc_negative(cr, cx, cy, arcR, cairoAngle(from), cairoAngle(a));
        c.setColour(pal::kGreen);
        cairo_stroke(cr);
    }
    if (green) {
        // Centre detent mark of the bipolar dial.
        cairo_set_line_width(cr, size * 0.02);
        cairo_move_to(cr, cx, cy - arcR - arcW * 0.9);
        cairo_line_to(cr, cx, cy - arcR + arcW * 0.9);
        c.setColour(pal::kTitle, 0.6);
        cairo_stroke(cr);
    }
    // Shadow and skirt.
    const double skirtR = size * 0.345;
    // The shadow fades from 70% black at 80% of the skirt radius to clear at 115%, with its centre
    // 3% of the size lower.
    cairo_pattern_t* sh = cairo_pattern_create_radial(cx, cy + size * 0.03, skirtR * 0.8, cx, cy + size * 0.03,
                                                      skirtR * 1.15);
    cairo_pattern_add_color_stop_rgba(sh, 0, 0, 0, 0, 0.7);
    cairo_pattern_add_color_stop_rgba(sh, 1, 0, 0, 0, 0);
    cairo_arc(cr, cx, cy + size * 0.03, skirtR * 1.15, 0, 2 * M_PI);
    cairo_set_source(cr, sh);
    cairo_fill(cr);
    cairo_pattern_destroy(sh);
    cairo_pattern_t* skirt = cairo_pattern_create_linear(0, cy - skirtR, 0, cy + skirtR);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 0.30, 0.32, 0.345);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 0.09, 0.10, 0.11);
    cairo_arc(cr, cx, cy, skirtR, 0, 2 * M_PI);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);
    // Knurled grip: fine notches round the skirt.
    cairo_set_line_width(cr, size * 0.012);
    // 40 notches, one every 9°, running from 86% to 98.5% of the skirt radius, all stroked as one
    // path.
    for (int i = 0; i < 40; ++i) {
        const double ang = i * 2 * M_PI / 40;
        const double s = std::sin(ang), co = std::cos(ang);
        cairo_move_to(cr, cx + co * skirtR * 0.86, cy + s * skirtR * 0.86);
        cairo_line_to(cr, cx + co * skirtR * 0.985, cy + s * skirtR * 0.985);
    }
    c.setColour({0, 0, 0}, 0.35);
    cairo_stroke(cr);
    // Machined cap: brushed concentric rings under a top light.
    const double capR = size * 0.27;
    cairo_pattern_t* cap = cairo_pattern_create_linear(0, cy - capR, 0, cy + capR);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.46, 0.48, 0.51);
    cairo_pattern_add_color_stop_rgb(cap, 0.55, 0.27, 0.285, 0.305);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.19, 0.20, 0.215);
    cairo_arc(cr, cx, cy, capR, 0, 2 * M_PI);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    cairo_set_line_width(cr, size * 0.006);
    // Faint rings every 1.8% of the size, from a fifth of the cap radius outward, each stroked on
    // its own.
    for (double rr = capR * 0.2; rr < capR; rr += size * 0.018) {
        cairo_arc(cr, cx, cy, rr, 0, 2 * M_PI);
        c.setColour({1, 1, 1}, 0.035);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, size * 0.012);
    // In cairo's clockwise-from-right angles, light covers the upper edge from 198° to 342° and
    // shade the lower edge from 18° to 162°.
    cairo_arc(cr, cx, cy, capR, M_PI * 1.1, M_PI * 1.9);
    c.setColour({1, 1, 1}, 0.22);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, capR, M_PI * 0.1, M_PI * 0.9);
    c.setColour({0, 0, 0}, 0.3);
    cairo_stroke(cr);
    // Pointer: bright line from the cap's middle out over the skirt.
    const double pa = cairoAngle(a);
    const double x0 = cx + std::cos(pa) * capR * 0.25, y0 = cy + std::sin(pa) * capR * 0.25;
    const double x1 = cx + std::cos(pa) * skirtR * 0.93, y1 = cy + std::sin(pa) * skirtR * 0.93;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, size * 0.06);
    cairo_move_to(cr, x0, y0 + size * 0.01);
    cairo_line_to(cr, x1, y1 + size * 0.01);
    c.setColour({0, 0, 0}, 0.45);
    cairo_stroke(cr);
    cairo_set_line_width(cr, size * 0.042);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    c.setColour(green ? Rgb{0.80, 1.0, 0.88} : Rgb{0.97, 0.98, 1.0});
    cairo_stroke(cr);
    // The line cap goes back to butt, cairo's default, for later drawing on the same context.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A key: a shadow one pixel lower, a vertical gradient body, a lit top edge, and a darker 10-pixel
// lip near the bottom with a hairline highlight on its top. The corner radius stays 4 at any size.
void drawKey(Canvas& c, double w, double h, bool black)
{
    cairo_t* cr = c.cr();
    const double r = 4;
    c.fillRounded(0.5, 1.5, w - 1, h - 2, r, {0, 0, 0}, 0.5);
    Rgb top = black ? Rgb{0.22, 0.235, 0.255} : Rgb{0.93, 0.935, 0.94};
    Rgb bottom = black ? Rgb{0.11, 0.12, 0.13} : Rgb{0.74, 0.75, 0.765};
    c.fillVertical(1, 0.5, w - 2, h - 2, r, top, bottom);
    // Light on the top edge and a front lip at the bottom.
    c.edges(1, 0.5, w - 2, h - 2, r, black ? 0.18 : 0.6, 0.0, c.hairline());
    c.fillRounded(1, h - 12, w - 2, 10, r, black ? Rgb{0.07, 0.075, 0.085} : Rgb{0.62, 0.63, 0.645});
    c.setColour({1, 1, 1}, black ? 0.08 : 0.35);
    cairo_rectangle(cr, 2, h - 12, w - 4, c.hairline());
    cairo_fill(cr);
}

// A green fade over the key's area, inset 2 pixels on each side. It is strongest at the top (95%
// on black keys, 85% on white), 45% halfway down and clear at the bottom.
void drawKeyGlow(Canvas& c, double w, double h, bool black)
{
    cairo_t* cr = c.cr();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    const Rgb g = pal::kGreen;
    cairo_pattern_add_color_stop_rgba(p, 0, g.r, g.g, g.b, black ? 0.95 : 0.85);
    cairo_pattern_add_color_stop_rgba(p, 0.5, g.r, g.g, g.b, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, g.r, g.g, g.b, 0.0);
    c.roundedRect(2, 0, w - 4, h, 4);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// `lit` counts cells from the bottom, so a value of `cells` or more lights all of them.
void drawMeter(Canvas& c, double w, double h, int lit, int cells)
{
    // One LED column, lit from the bottom: green, then amber, the top cells red.
    const double gap = std::max(c.hairline() * 2, h / cells * 0.25);
    const double cell = (h - gap * (cells - 1)) / cells;
    for (int i = 0; i < cells; ++i) {
        const double y = h - (i + 1) * cell - i * gap;
        // f runs from 0 at the bottom cell to 1 at the top; the max keeps a one-cell meter from
        // dividing by zero. With 10 cells, f steps by 1/9, so cells 0 to 5 are green, 6 and 7
        // amber, and 8 and 9 red.
        const double f = double(i) / std::max(1, cells - 1);
        const Rgb col = f > 0.85 ? pal::kRed : (f > 0.65 ? pal::kAmber : pal::kGreen);
        if (i < lit) {
            c.fillRounded(0, y, w, cell, std::min(w, cell) * 0.2, col);
        } else {
            // An unlit cell keeps its own colour at 18% brightness.
            c.fillRounded(0, y, w, cell, std::min(w, cell) * 0.2, {col.r * 0.18, col.g * 0.18, col.b * 0.18});
        }
    }
}

// The body leaves 4 pixels on the right for the nub, which is 36% of the height and centred. The
// fill is level/22 clamped to 0..1 and turns red below a fifth (level 4 or less); at level 0 or
// below no fill is drawn.
void drawBattery(Canvas& c, double w, double h, int level)
{
    // Outline, terminal nub and a fill of level/22 (level 0..22).
    const double bw = w - 4;
    c.roundedRect(1, 1, bw - 1, h - 2, 3);
    cairo_set_line_width(c.cr(), 1.5);
    c.setColour(pal::kCaption);
    cairo_stroke(c.cr());
    c.fillRounded(bw + 0.5, h * 0.32, 2.5, h * 0.36, 1, pal::kCaption);
    const double f = std::clamp(level / 22.0, 0.0, 1.0);
    const Rgb col = f < 0.2 ? pal::kRed : pal::kGreen;
    if (f > 0) c.fillRounded(3, 3, (bw - 5) * f, h - 6, 1.5, col);
}

// A green-lamp button that is never drawn pressed; when on, a green fade from 30% to 4% is laid
// over its face inside a 4-pixel margin.
void drawScaleKey(Canvas& c, double w, double h, bool on)
{
    ButtonLook look;
    look.lit = on;
    look.pressed = false;
    look.lamp = Lamp::Green;
    drawButton(c, w, h, look);
    // A lit key also shows a column of light down its face.
    if (on) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(p, 0, pal::kGreen.r, pal::kGreen.g, pal::kGreen.b, 0.30);
        cairo_pattern_add_color_stop_rgba(p, 1, pal::kGreen.r, pal::kGreen.g, pal::kGreen.b, 0.04);
        c.roundedRect(4, 4, w - 8, h - 9, 4);
        cairo_set_source(c.cr(), p);
        cairo_fill(c.cr());
        cairo_pattern_destroy(p);
    }
}

// A 2-pixel stem at stemX the full height, with a pennant 13 wide at the top or bottom. The
// pennant points right from the stem's right side or left from its left side, and is a quarter of
// h high up to 14.
void drawFlag(Canvas& c, double w, double h, double stemX, bool atTop, bool pointRight, Rgb col)
{
    (void)w;
    c.fillRounded(stemX, 0, 2, h, 0, col, 0.9);
    const double fh = std::min(14.0, h * 0.25);
    const double fy = atTop ? 0 : h - fh;
    const double fw = 13;
    if (pointRight)
        c.triangle(stemX + 2, fy, stemX + 2 + fw, fy + fh / 2, stemX + 2, fy + fh, col);
    else
        c.triangle(stemX, fy, stemX - fw, fy + fh / 2, stemX, fy + fh, col);
}

// A downward amber triangle filling the box with a one-pixel margin.
void drawNowPointer(Canvas& c, double w, double h)
{
    c.triangle(1, 1, w - 1, 1, w / 2, h - 1, pal::kAmber);
}

// The fade stays at 85% out to 55% of the radius and reaches zero at the radius; the fill is
// limited to that circle.
void drawSoftDot(Canvas& c, double w, double h, double radius, Rgb col)
{
    // Radially symmetric soft dot: its middle row and half columns serve as line body and caps.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, col.r, col.g, col.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.55, col.r, col.g, col.b, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, col.r, col.g, col.b, 0);
    cairo_arc(c.cr(), w / 2, h / 2, radius, 0, 2 * M_PI);
    cairo_set_source(c.cr(), p);
    cairo_fill(c.cr());
    cairo_pattern_destroy(p);
}

// The ring is stroked twice: 2 pixels wider in half-transparent black as an outline, then in its
// colour. `cross` adds four arms running from the box edges to 45% of the radius short of the
// centre, and a dot of radius 2.
void drawRing(Canvas& c, double w, double h, double radius, double width, Rgb col, bool cross)
{
    cairo_t* cr = c.cr();
    cairo_arc(cr, w / 2, h / 2, radius, 0, 2 * M_PI);
    cairo_set_line_width(cr, width + 2);
    c.setColour({0, 0, 0}, 0.5);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h / 2, radius, 0, 2 * M_PI);
    cairo_set_line_width(cr, width);
    c.setColour(col);
    cairo_stroke(cr);
    if (cross) {
        const double g = radius * 0.45;
        c.line(w / 2, 1, w / 2, h / 2 - g, 1.2, col, 0.8);
        c.line(w / 2, h / 2 + g, w / 2, h - 1, 1.2, col, 0.8);
        c.line(1, h / 2, w / 2 - g, h / 2, 1.2, col, 0.8);
        c.line(w / 2 + g, h / 2, w - 1, h / 2, 1.2, col, 0.8);
        cairo_arc(cr, w / 2, h / 2, 2, 0, 2 * M_PI);
        c.setColour(col);
        cairo_fill(cr);
    }
}

// A lampless button, drawn pressed when on, with a symbol chosen by name; a name other than Play,
// Stop, Pause, Rewind or Record draws the bare button. The symbol scales with s, a fifth of the
// height, and is red for an active Record, green for any other active symbol, and title-coloured
// when off.
void drawTransportIcon(Canvas& c, double w, double h, const std::string& which, bool on)
{
    ButtonLook look;
    look.lit = on;
    look.pressed = on;
    look.lamp = Lamp::None;
    drawButton(c, w, h, look);
    const bool rec = which == "Record";
    const Rgb col = on ? (rec ? pal::kRed : pal::kGreen) : pal::kTitle;
    // The symbol moves half a pixel down when on and half up when off.
    const double cx = w / 2, cy = h / 2 + (on ? 0.5 : -0.5);
    const double s = h * 0.2;
    if (which == "Play") {
        c.triangle(cx - s * 0.8, cy - s, cx + s, cy, cx - s * 0.8, cy + s, col);
    } else if (which == "Stop") {
        c.fillRounded(cx - s * 0.85, cy - s * 0.85, s * 1.7, s * 1.7, 1, col);
    } else if (which == "Pause") {
        c.fillRounded(cx - s * 0.8, cy - s, s * 0.6, s * 2, 1, col);
        c.fillRounded(cx + s * 0.2, cy - s, s * 0.6, s * 2, 1, col);
    } else if (which == "Rewind") {
        c.fillRounded(cx - s * 1.3, cy - s, s * 0.35, s * 2, 0.5, col);
        c.triangle(cx - s * 0.9, cy, cx + s * 0.1, cy - s, cx + s * 0.1, cy + s, col);
        c.triangle(cx + s * 0.1, cy, cx + s * 1.1, cy - s, cx + s * 1.1, cy + s, col);
    } else if (rec) {
        // An active record symbol is a lit LED; an idle one is a flat red disc.
        if (on) c.led(cx, cy, s * 0.95, pal::kRed, true);
        else {
            cairo_arc(c.cr(), cx, cy, s * 0.95, 0, 2 * M_PI);
            c.setColour(pal::kRed, 0.85);
            cairo_fill(c.cr());
        }
    }
}

// `up` picks the bright end: the gradient reaches 55% green at the top when up and at the bottom
// otherwise. `full` raises the dim end from clear to 5%. Ribs are drawn every 7 pixels, with an
// arrow 12 pixels from the bright end pointing toward it.
void drawWheelPicture(Canvas& c, double w, double h, bool up, bool full)
{
    // The light that rises (or falls) in the wheel well with the bend: green gradient bars.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, up ? h : 0, 0, up ? 0 : h);
    const Rgb g = pal::kGreen;
    cairo_pattern_add_color_stop_rgba(p, 0, g.r, g.g, g.b, full ? 0.05 : 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1, g.r, g.g, g.b, 0.55);
    c.roundedRect(3, 2, w - 6, h - 4, 5);
    cairo_set_source(c.cr(), p);
    cairo_fill(c.cr());
    cairo_pattern_destroy(p);
    // Ribs.
    for (double y = 8; y < h - 6; y += 7) c.line(8, y, w - 8, y, 1, {1, 1, 1}, 0.10);
    const double ty = up ? 12 : h - 12;
    if (up)
        c.triangle(w / 2 - 7, ty + 5, w / 2 + 7, ty + 5, w / 2, ty - 4, pal::kTitle, 0.9);
    else
        c.triangle(w / 2 - 7, ty - 5, w / 2 + 7, ty - 5, w / 2, ty + 4, pal::kTitle, 0.9);
}

// A vertical gradient with seven stops at sixths of the height. x comes out 0 for even i and 1 for
// odd i, giving red, yellow, green, cyan, blue, magenta and red again.
void drawHueStrip(Canvas& c, double w, double h)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    for (int i = 0; i <= 6; ++i) {
        const double hue = i / 6.0 * 6;
        const double x = 1 - std::fabs(std::fmod(hue, 2) - 1);
        Rgb col{};
        switch (i % 6) {
        case 0: col = {1, x, 0}; break;
        case 1: col = {x, 1, 0}; break;
        case 2: col = {0, 1, x}; break;
        case 3: col = {0, x, 1}; break;
        case 4: col = {x, 0, 1}; break;
        default: col = {1, 0, x}; break;
        }
        // The last stop is set straight to red, the same colour as the first.
        if (i == 6) col = {1, 0, 0};
        cairo_pattern_add_color_stop_rgb(p, i / 6.0, col.r, col.g, col.b);
    }
    c.roundedRect(1, 1, w - 2, h - 2, 4);
    cairo_set_source(c.cr(), p);
    cairo_fill(c.cr());
    cairo_pattern_destroy(p);
}

// A green triangle pointing up or down, then the name at size 10 with 1.6 tracking; the triangle
// and its gap take 12 pixels, and the pair is centred across w.
void drawModuleLabel(Canvas& c, double w, double h, const std::string& name, bool up)
{
    // "▲ ORBIT": the neighbouring module a touch on this edge pages to.
    const double size = 10;
    const double tracking = 1.6;
    const double tw = c.textWidth(name, size, tracking);
    const double total = tw + 12;
    const double x0 = w / 2 - total / 2;
    const double cy = h / 2;
    if (up)
        c.triangle(x0, cy + 3, x0 + 8, cy + 3, x0 + 4, cy - 3.5, pal::kGreen);
    else
        c.triangle(x0, cy - 3, x0 + 8, cy - 3, x0 + 4, cy + 3.5, pal::kGreen);
    c.text(name, x0 + 12, cy + size * 0.35, size, tracking, pal::kCaption);
}

}  // namespace art
