// Artwork generator: body, page backgrounds, module panels, tab bars and matrix headers.
// The positions below follow the interface's layout tables so that beds, wells and captions
// sit under the widgets the pages place on them.
#include "ArtPages.h"

#include "Catalogue.h"

#include <cmath>
#include <vector>

namespace art {

namespace {

// Axis-aligned rectangle given as its top-left corner plus width and height, in drawing units;
// every layout position in the file is one of these, with dc 0 layouts generally larger than dc 1
// ones.
struct R {
    double x, y, w, h;
};

// Fills the gradient first, then adds one horizontal line every 3 units from y 1 to a single path,
// so the texture is stroked once at the end; for h 768 that is lines at 1, 4, …, 766, which is 256
// lines.
void bodyGradient(Canvas& c, double w, double h)
{
    c.fillVertical(0, 0, w, h, 0, pal::kBodyTop, pal::kBodyBottom);
    // A faint brushed texture: thin horizontal lines, fixed pattern.
    for (double y = 1; y < h; y += 3) {
        cairo_move_to(c.cr(), 0, y + 0.5);
        cairo_line_to(c.cr(), w, y + 0.5);
    }
    // Cairo reads the line width and source at stroke time, so setting them after the path is
    // built still applies to every line added above.
    cairo_set_line_width(c.cr(), 0.5);
    c.setColour({1, 1, 1}, 0.012);
    cairo_stroke(c.cr());
}

// Centred engraved caption in the caption colour, 8.5 units unless a size is given.
void caption(Canvas& c, const std::string& s, double cx, double cy, double size = 8.5)
{
    c.engraved(s, cx, cy, size, pal::kCaption);
}

void leftCaption(Canvas& c, const std::string& s, double x, double cy, double size = 8.5)
{
    // Draws the text twice: a black copy at 0.6 alpha one hairline lower as a shadow, then the
    // caption colour on top. The baseline sits 0.35 × size below cy so the letters straddle cy;
    // for size 10 at cy 46 the baseline is 49.5.
    c.text(s, x, cy + size * 0.35 + c.hairline(), size, size * 0.12, {0, 0, 0}, Align::Left, 0.6);
    c.text(s, x, cy + size * 0.35, size, size * 0.12, pal::kCaption, Align::Left);
}

void knobWell(Canvas& c, R r)
{
    // The well radius comes from the width only (half of it plus 1.5), so a 42-wide knob gets a
    // 22.5 ring and a non-square box still gets a circle.
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = r.w / 2 + 1.5;
    cairo_t* cr = c.cr();
    // A faint white disc one hairline lower is filled first; the dark disc drawn over it leaves
    // only its lower rim showing as a highlight.
    cairo_arc(cr, cx, cy + c.hairline(), rad, 0, 2 * M_PI);
    c.setColour({1, 1, 1}, 0.05);
    cairo_fill(cr);
    // The gradient spans exactly the disc's diameter, darker at the top. The pattern is made per
    // call and destroyed after the fill; cairo_set_source keeps its own reference for the fill.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - rad, 0, cy + rad);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.040, 0.045, 0.052);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.085, 0.095, 0.105);
    cairo_arc(cr, cx, cy, rad, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Labels around a stepped knob at the angles of its picture frames (0..115 over -135..+135 degrees).
void stepLabels(Canvas& c, R r, const std::vector<std::pair<int, std::string>>& steps)
{
    // Labels sit 9 units outside the knob's edge. Frame 0 maps to -135°, 115 to +135°; sin gives
    // the x offset and -cos the y offset, so 0° is straight up because y grows downward. Frame 38
    // gives about -45.8°, upper left.
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = r.w / 2 + 9;
    for (const auto& [frame, label] : steps) {
        const double a = (-135.0 + 270.0 * frame / 115.0) * M_PI / 180.0;
        c.textCentred(label, cx + std::sin(a) * rad, cy - std::cos(a) * rad, 6.5, 0.5, pal::kCaption, 0.9);
    }
}

// Small screw head: a dark 2.5-radius shadow disc, a grey 2-radius head raised 0.3, then a short
// dark diagonal slot across it.
void screw(Canvas& c, double x, double y)
{
    cairo_t* cr = c.cr();
    cairo_arc(cr, x, y, 2.5, 0, 2 * M_PI);
    c.setColour({0, 0, 0}, 0.5);
    cairo_fill(cr);
    cairo_arc(cr, x, y - 0.3, 2, 0, 2 * M_PI);
    c.setColour({0.35, 0.37, 0.40});
    cairo_fill(cr);
    c.line(x - 1.3, y - 1.3, x + 1.3, y + 1.0, 0.7, {0, 0, 0}, 0.6);
}

void pageFrame(Canvas& c, double w, double h)
{
    // The panel is drawn one unit shorter than the picture height, with corner radius 8.
    c.panel(0, 0, w, h - 1, 8);
}

// Grid lines start one step in from each edge and stop once within 1 unit of the far edge, so no
// grid line lands on the bed's border. Each position is floored and offset by half a hairline.
void gridBed(Canvas& c, R r, double step)
{
    c.bed(r.x, r.y, r.w, r.h, 6);
    const double px = c.hairline();
    for (double x = r.x + step; x < r.x + r.w - 1; x += step) {
        const double xx = std::floor(x) + px / 2;
        c.line(xx, r.y, xx, r.y + r.h, px, pal::kGreen, 0.07);
    }
    for (double y = r.y + step; y < r.y + r.h - 1; y += step) {
        const double yy = std::floor(y) + px / 2;
        c.line(r.x, yy, r.x + r.w, yy, px, pal::kGreen, 0.07);
    }
    // Centre cross.
    c.line(r.x + r.w / 2, r.y, r.x + r.w / 2, r.y + r.h, px, pal::kGreen, 0.12);
    c.line(r.x, r.y + r.h / 2, r.x + r.w, r.y + r.h / 2, px, pal::kGreen, 0.12);
}

void brand(Canvas& c, double cx, double cy)
{
    // A black half-alpha copy at cy with the title-coloured copy one hairline higher gives the
    // name an engraved shadow below; the subtitle sits 14 units lower in smaller, wider-spaced
    // text.
    c.textCentred("TESSARO", cx, cy, 15, 6, {0, 0, 0}, 0.5);
    c.textCentred("TESSARO", cx, cy - c.hairline(), 15, 6, pal::kTitle, 0.85);
    c.textCentred("WAVETABLE SYNTHESIZER", cx, cy + 14, 6.5, 2.2, pal::kCaption, 0.8);
}

}  // namespace

void drawBody(Canvas& c, int dc)
{
    // dc 0 selects the 1366 × 1024 layout; any other value gets the 1024 × 768 one.
    const bool big = dc == 0;
    const double W = big ? 1366 : 1024, H = big ? 1024 : 768;
    bodyGradient(c, W, H);
    if (!big) {
        c.bed(26, 3, 616, 34, 6);           // tab bar
        c.bed(44, 56, 672, 390, 9);         // page area
        c.bed(41, 456, 233, 36, 5);         // preset name display
        c.bed(557, 456, 149, 36, 5);        // tempo display
        c.bed(731, 3, 138, 488, 8);         // module columns
        c.bed(870, 3, 138, 488, 8);
        c.bed(20, 514, 912, 250, 9);        // keyboard, range slider and wheels
        // Three knob wells in a column 80 apart; each caption is centred at x 967, the centre of a
        // 42-wide well at 946, and 52 below the well's top, i.e. 10 below its bottom edge.
        const double knobY[3] = {532, 612, 692};
        const char* names[3] = {"VOLUME", "CORRECTION", "GLIDE"};
        for (int i = 0; i < 3; ++i) {
            knobWell(c, {946, knobY[i], 42, 42});
            caption(c, names[i], 967, knobY[i] + 52);
        }
        brand(c, 415, 470);
        // Screws sit 8 units in from each corner of the 1024 × 768 body.
        screw(c, 1016, 8);
        screw(c, 1016, 760);
        screw(c, 8, 760);
        screw(c, 8, 8);
    } else {
        // The large layout has no inline labels on its beds; its right side carries two narrow
        // column beds over one wide lower bed instead of two full-height columns.
        c.bed(30, 3, 832, 38, 6);
        c.bed(62, 80, 883, 548, 10);
        c.bed(57, 680, 335, 44, 6);
        c.bed(774, 680, 171, 44, 6);
        c.bed(991, 3, 166.5, 453, 8);
        c.bed(1173.5, 3, 165.5, 453, 8);
        c.bed(991, 461, 348, 274, 8);
        c.bed(26, 770, 1242, 248, 10);
        const double knobY[3] = {786, 866, 946};
        const char* names[3] = {"VOLUME", "CORRECTION", "GLIDE"};
        for (int i = 0; i < 3; ++i) {
            knobWell(c, {1281, knobY[i], 42, 42});
            caption(c, names[i], 1302, knobY[i] + 52);
        }
        brand(c, 583, 700);
        // Screws 8 units in from each corner of the 1366 × 1024 body.
        screw(c, 1358, 8);
        screw(c, 1358, 1016);
        screw(c, 8, 1016);
        screw(c, 8, 8);
    }
}

void drawXyBackground(Canvas& c, int dc)
{
    // dc 0 takes the W0/H0 background size, any other dc the W1/H1 one.
    const double w = dc == 0 ? kBackgroundW0 : kBackgroundW1, h = dc == 0 ? kBackgroundH0 : kBackgroundH1;
    pageFrame(c, w, h);
    // The pad rectangle is grown by 2 on every side for the bed, but the grid step is the pad's
    // own width over 16: 52.25 for dc 0 and 39.25 for dc 1, so the grid follows the pad rather
    // than the bed.
    const R pad = dc == 0 ? R{17, 6.5, 836, 514} : R{10, 10, 628, 361};
    gridBed(c, {pad.x - 2, pad.y - 2, pad.w + 4, pad.h + 4}, dc == 0 ? 836 / 16.0 : 628 / 16.0);
}

void drawModBackground(Canvas& c, int dc)
{
    const double w = dc == 0 ? kBackgroundW0 : kBackgroundW1, h = dc == 0 ? kBackgroundH0 : kBackgroundH1;
    pageFrame(c, w, h);
    // Positions relative to the background.
    const R env[3] = {dc == 0 ? R{34, 19, 301, 158} : R{23, 18, 229, 109},
                      dc == 0 ? R{34, 183.5, 301, 158} : R{23, 134, 229, 109},
                      dc == 0 ? R{34, 348, 301, 158} : R{23, 250, 229, 109}};
    // Each envelope frame gets a bed grown by 2 on each side and its name right-aligned 8 units
    // inside the frame's bottom-right corner.
    const char* envNames[3] = {"AMP", "FILTER", "MOD"};
    for (int i = 0; i < 3; ++i) {
        c.bed(env[i].x - 2, env[i].y - 2, env[i].w + 4, env[i].h + 4, 6);
        c.text(envNames[i], env[i].x + env[i].w - 8, env[i].y + env[i].h - 8, 8, 1.2, pal::kCaption,
               Align::Right, 0.5);
    }
    const R lfo = dc == 0 ? R{343, 20, 492, 156} : R{258, 18, 363, 110};
    c.bed(lfo.x - 2, lfo.y - 2, lfo.w + 4, lfo.h + 4, 6);
    // Knob boxes and switch x positions are relative to the LFO frame and are added to lfo.x and
    // lfo.y when drawn.
    const R k1 = dc == 0 ? R{64, 47.5, 52, 52} : R{40, 22, 52, 52};
    const R k2 = dc == 0 ? R{282, 47.5, 52, 52} : R{205, 22, 52, 52};
    const double s1x = dc == 0 ? 186 : 130, s2x = dc == 0 ? 403 : 301, sy = dc == 0 ? 75.5 : 50;
    leftCaption(c, "LFO", lfo.x + 10, lfo.y + 11, 9);
    for (const R& k : {k1, k2}) knobWell(c, {lfo.x + k.x, lfo.y + k.y, k.w, k.h});
    caption(c, "RATE", lfo.x + k1.x + k1.w / 2, lfo.y + k1.y + k1.h + 10);
    caption(c, "SHAPE", lfo.x + k2.x + k2.w / 2, lfo.y + k2.y + k2.h + 10);
    // SYNC and KEY TRIG captions are centred 30 units right of each switch's x and 9 units above
    // sy.
    caption(c, "SYNC", lfo.x + s1x + 30, lfo.y + sy - 9);
    caption(c, "KEY TRIG", lfo.x + s2x + 30, lfo.y + sy - 9);
    const R mx = dc == 0 ? R{347, 189, 492, 321} : R{259, 135, 384, 223};
    c.bed(mx.x - 2, mx.y - 2, mx.w + 4, mx.h + 4, 6);
    // rowY is added to every selector and amount-knob y inside the matrix frame. For dc 0 the
    // SOURCE caption lands at x 347 + 11 + 73.5 = 431.5 and y 189 + 32 + 42 + 32 + 9 = 304.
    const double rowY = 32;
    const R sel[3] = {dc == 0 ? R{11, 42, 147, 32} : R{10, 36, 108, 32}, dc == 0 ? R{169.5, 42, 147, 32} : R{127, 36, 108, 32},
                      dc == 0 ? R{328, 42, 147, 32} : R{244, 36, 108, 32}};
    const char* selNames[3] = {"SOURCE", "CONTROL", "DESTINATION"};
    for (int i = 0; i < 3; ++i)
        caption(c, selNames[i], mx.x + sel[i].x + sel[i].w / 2, mx.y + rowY + sel[i].y + sel[i].h + 9);
    const R a1 = dc == 0 ? R{60, 133, 52, 52} : R{39, 98, 52, 52};
    const R a2 = dc == 0 ? R{216, 133, 52, 52} : R{155, 98, 52, 52};
    for (const R& k : {a1, a2}) {
        knobWell(c, {mx.x + k.x, mx.y + rowY + k.y, k.w, k.h});
        caption(c, "AMOUNT", mx.x + k.x + k.w / 2, mx.y + rowY + k.y + k.h + 9);
    }
    // The two amounts scale the source and the control: a small signal-flow hint between them.
    const double ay = mx.y + rowY + a1.y + a1.h / 2;
    // The hint line runs from 8 units right of the first knob to 8 units left of the second.
    c.line(mx.x + a1.x + a1.w + 8, ay, mx.x + a2.x - 8, ay, 1, pal::kCaption, 0.35);
    // The symbol is centred halfway between the two knobs' facing edges, half a unit above the
    // hint line, with zero spacing.
    c.textCentred("\xC3\x97", (mx.x + a1.x + a1.w + mx.x + a2.x) / 2, ay - 0.5, 12, 0, pal::kCaption, 0.6);
}

void drawEnvDisplay(Canvas& c, const std::string& title)
{
    // Always uses the W1/H1 background size; there is no dc argument.
    const double w = kBackgroundW1, h = kBackgroundH1;
    pageFrame(c, w, h);
    const R frame{23, 18, 598, 341};
    c.bed(frame.x - 2, frame.y - 2, frame.w + 4, frame.h + 4, 6);
    leftCaption(c, title + " ENVELOPE", frame.x + 12, frame.y + 14, 10);
    const char* stages[4] = {"ATTACK", "DECAY", "SUSTAIN", "RELEASE"};
    for (int i = 0; i < 4; ++i) {
        // Baselines fall at 81, 136, 191 and 246. Each stage name sits 31 units above its baseline
        // and a green rule 4 units below it, spanning x 555 to 615.
        const double y = 81 + 55 * i;  // baseline of the value the envelope writes
        leftCaption(c, stages[i], 559, y - 31, 7.5);
        c.line(555, y + 4, 615, y + 4, c.hairline(), pal::kGreen, 0.25);
    }
}

void drawScaleBackground(Canvas& c, int dc)
{
    const double w = dc == 0 ? kBackgroundW0 : kBackgroundW1, h = dc == 0 ? kBackgroundH0 : kBackgroundH1;
    pageFrame(c, w, h);
    const R ed = dc == 0 ? R{52, 138, 800, 300} : R{34, 99, 600, 200};
    // k is the pitch between note switches: 63 units for dc 0, 48 for dc 1.
    const double k = dc == 0 ? 63 : 48;
    // A bed under the twelve note switches (42 x 140 at i * k + 5, sharps 27 points higher).
    c.bed(ed.x - 1, ed.y + 4, 11 * k + 47 + 7, 200, 8);
    const char* names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int i = 0; i < 12; ++i) {
        // Note names above the switches (the switches themselves are one shared picture).
        const bool sharp = names[i][1] == '#';
        // x is the switch centre (5 + 21 into a 42-wide switch). For dc 1, "C#" lands at 34 + 48 +
        // 26 = 108 and y 99 + 26 - 8 = 117; naturals sit 27 units lower.
        const double x = ed.x + i * k + 5 + 21;
        const double y = ed.y + (sharp ? 26 : 53) - 8;
        c.textCentred(names[i], x, y, 9, 0.5, sharp ? pal::kCaption : pal::kTitle, 0.9);
    }
    const R sel = dc == 0 ? R{48, 27, 200, 43} : R{31, 26, 129, 43};
    const R root = dc == 0 ? R{732, 27, 84, 44} : R{531, 26, 84, 44};
    c.bed(sel.x - 2, sel.y - 2, sel.w + 4, sel.h + 4, 6);
    c.bed(root.x - 2, root.y - 2, root.w + 4, root.h + 4, 6);
    caption(c, "SCALE", sel.x + sel.w / 2, sel.y + sel.h + 10);
    caption(c, "ROOT", root.x + root.w / 2, root.y + root.h + 10);
}

void drawFourTrackBackground(Canvas& c, int dc)
{
    const double w = dc == 0 ? kBackgroundW0 : kBackgroundW1, h = dc == 0 ? kBackgroundH0 : kBackgroundH1;
    pageFrame(c, w, h);
    const R v = dc == 0 ? R{30, 16, 810, 494} : R{10, 10, 628, 361};
    c.bed(v.x - 3, v.y - 3, v.w + 6, v.h + 6, 6);
    // Track rows: (0, H - b - (4 - i) p, W, h) inside the view.
    const double b = dc == 0 ? 77 : 63, p = dc == 0 ? 94 : 67, rh = dc == 0 ? 93 : 65;
    for (int i = 0; i < 4; ++i) {
        const double y = v.y + v.h - b - (4 - i) * p;
        c.fillRounded(v.x + 2, y, v.w - 4, rh, 4, {1, 1, 1}, 0.025);
        // Track numbers 1 to 4 are drawn left-aligned near each row's top-left corner.
        c.text(std::to_string(i + 1), v.x + 6, y + 14, 9, 0, pal::kCaption, Align::Left, 0.8);
    }
}

void drawTimbresBackground(Canvas& c)
{
    // Drawn only at the W0/H0 size, with two fixed beds and no dc choice.
    pageFrame(c, kBackgroundW0, kBackgroundH0);
    c.bed(25, 14, 482, 500, 6);
    c.bed(508, 17, 330, 494, 6);
}

void drawSetupBackground(Canvas& c, int dc, int sub)
{
    // sub picks the lit tab and the captions below. Any sub other than 0, 1 or 2 falls to the
    // manual branch, and no tab is lit then.
    const double w = dc == 0 ? kBackgroundW0 : kBackgroundW1, h = dc == 0 ? kBackgroundH0 : kBackgroundH1;
    pageFrame(c, w, h);
    // The four sub-page tabs: invisible buttons over these pictures, one lit per picture.
    const R tab = dc == 0 ? R{15, 15, 220, 80} : R{13, 10, 200, 80};
    // Tabs step down by pitch: for dc 0 they sit at y 15, 152, 289 and 426, each 80 tall.
    const double pitch = dc == 0 ? 137 : 92;
    const char* tabNames[4] = {"MIDI", "PRESETS", "SETTINGS", "MANUAL"};
    const char* tabSubs[4] = {"PORTS  CHANNELS  CC", "NEW  DELETE  RANDOM", "AUDIO  DISPLAY", "HELP"};
    for (int k = 0; k < 4; ++k) {
        const R r{tab.x, tab.y + k * pitch, tab.w, tab.h};
        ButtonLook look;
        look.lit = k == sub;
        look.pressed = k == sub;
        look.lamp = Lamp::Green;
        look.ledLeft = true;
        look.label = tabNames[k];
        look.subLabel = tabSubs[k];
        look.labelSize = dc == 0 ? 16 : 14;
        // drawButton draws at the origin, so each tab translates there first; the save/restore
        // pair undoes the translation before the next tab is placed.
        cairo_save(c.cr());
        cairo_translate(c.cr(), r.x, r.y);
        drawButton(c, r.w, r.h, look);
        cairo_restore(c.cr());
    }
    // The sub-page's own area.
    const R area = dc == 0 ? R{230, 0, 637, 532} : R{210, 0, 450, 370};
    const double ax = area.x, ay = area.y;
    // The bed is inset 2 units on the left and 6 at the top, and its height is capped at h - 1
    // before 12 units are taken off.
    c.bed(ax + 2, ay + 6, area.w - 8, std::min(area.h, h - 1) - 12, 8);
    if (sub == 0) {
        if (dc == 0) {
            // The activity lights ("lab:in", "lab:out") are centred at x 55: captions to their right.
            leftCaption(c, "MIDI INPUT", ax + 68, ay + 46, 10);
            leftCaption(c, "MIDI OUTPUT", ax + 68, ay + 238, 10);
            c.text("CH", ax + 236, ay + 49, 9, 1, pal::kCaption, Align::Right);
            c.text("CH", ax + 236, ay + 241, 9, 1, pal::kCaption, Align::Right);
            caption(c, "BEND RANGE", ax + 383, ay + 130);
        } else {
            // The activity lights are centred at x 56: captions to their right.
            leftCaption(c, "MIDI INPUT", ax + 65, ay + 39, 7.5);
            leftCaption(c, "MIDI OUTPUT", ax + 65, ay + 179, 7.5);
            c.text("CH", ax + 143, ay + 41, 8.5, 1, pal::kCaption, Align::Right);
            c.text("CH", ax + 143, ay + 182, 8.5, 1, pal::kCaption, Align::Right);
            caption(c, "BEND RANGE", ax + 254, ay + 103);
        }
    } else if (sub == 1) {
        if (dc == 0) {
            caption(c, "RANDOM PRESET DRAWS FROM", ax + 443, ay + 108);
        } else {
            caption(c, "RANDOM DRAWS FROM", ax + 321, ay + 196);
            leftCaption(c, "PRESETS", ax + 20, ay + 40, 12);
            leftCaption(c, "MANAGE THE PRESET LIBRARY", ax + 20, ay + 60, 7.5);
        }
    } else if (sub == 2) {
        if (dc == 0) {
            caption(c, "SAMPLE RATE", ax + 151, ay + 354);
            caption(c, "BUFFER SIZE", ax + 443, ay + 354);
        } else {
            caption(c, "SAMPLE RATE", ax + 107, ay + 254);
            caption(c, "BUFFER SIZE", ax + 311, ay + 254);
        }
    } else {
        // Manual text is centred 4 units left of the area's middle: 230 + 318.5 - 4 = 544.5 for dc
        // 0.
        const double cx = ax + area.w / 2 - 4;
        if (dc == 0) {
            c.textCentred("USER MANUAL", cx, ay + 160, 20, 4, pal::kTitle, 0.9);
            caption(c, "EVERY CONTROL EXPLAINED", cx, ay + 190, 10);
        } else {
            c.textCentred("USER MANUAL", cx, ay + 110, 16, 3, pal::kTitle, 0.9);
            caption(c, "EVERY CONTROL EXPLAINED", cx, ay + 134, 8.5);
        }
    }
}

namespace {

// One control of a module panel. kind decides whether a knob well is drawn; steps holds (frame,
// label) pairs for stepped knobs; an empty name suppresses a knob's caption.
struct Control {
    enum Kind { Knob, Toggle, Button } kind;
    R r;
    std::string name;
    std::vector<std::pair<int, std::string>> steps;
};

// Returns one module's control layout for one density, with positions relative to the panel. Any
// name not matched below gets the Orbit layout. t makes 46-square toggle boxes and b 48-square
// button boxes.
std::vector<Control> moduleControls(int dc, const std::string& m)
{
    const bool big = dc == 0;
    auto t = [](double x, double y) { return R{x, y, 46, 46}; };
    auto b = [](double x, double y) { return R{x, y, 48, 48}; };
    if (m == "Filter") {
        if (big)
            return {{Control::Knob, {69, 44, 67, 67}, "CUTOFF", {}},
                    {Control::Knob, {211.5, 44, 67, 67}, "RESONANCE", {}},
                    {Control::Knob, {36.5, 156, 44, 44}, "DRIVE", {}},
                    {Control::Knob, {151.5, 156, 44, 44}, "MODE", {{38, "LP"}, {57, "BP"}, {78, "HP"}}},
                    {Control::Knob, {265.5, 156, 44, 44}, "ENV AMT", {}}};
        return {{Control::Knob, {28, 214, 67, 67}, "CUTOFF", {}},
                {Control::Knob, {28, 321, 67, 67}, "RESONANCE", {}},
                {Control::Knob, {11, 126, 42, 42}, "DRIVE", {}},
                {Control::Knob, {39, 50, 42, 42}, "MODE", {{38, "LP"}, {57, "BP"}, {78, "HP"}}},
                {Control::Knob, {70, 126, 42, 42}, "ENV AMT", {}}};
    }
    if (m == "Delay") {
        if (big)
            return {{Control::Toggle, t(60, 27.5), "SYNC", {}},
                    {Control::Knob, {49.5, 108, 67, 67}, "TIME", {}},
                    {Control::Knob, {49.5, 215, 67, 67}, "FEEDBACK", {}},
                    {Control::Knob, {49.5, 322.5, 67, 67}, "MIX", {}}};
        return {{Control::Toggle, t(39, 27), "SYNC", {}},
                {Control::Knob, {28, 107, 67, 67}, "TIME", {}},
                {Control::Knob, {28, 214, 67, 67}, "FEEDBACK", {}},
                {Control::Knob, {28, 321, 67, 67}, "MIX", {}}};
    }
    if (m == "Path") {
        // Frames 38, 58 and 78 put the labels at about -46°, +1° and +48°, i.e. upper left, top
        // and upper right.
        const std::vector<std::pair<int, std::string>> modes{{38, "LOOP"}, {58, "PING"}, {78, "ONCE"}};
        if (big)
            return {{Control::Toggle, t(60, 27.5), "SYNC", {}},
                    {Control::Knob, {49.5, 108, 67, 67}, "RATE", {}},
                    {Control::Knob, {61, 217.5, 44, 44}, "", modes},
                    {Control::Button, b(60, 282.5), "CLEAR", {}},
                    {Control::Toggle, t(60, 350.5), "EDIT", {}}};
        return {{Control::Toggle, t(39, 27), "SYNC", {}},
                {Control::Knob, {28, 107, 67, 67}, "RATE", {}},
                {Control::Knob, {39, 216, 44, 44}, "", modes},
                {Control::Button, b(39, 282), "CLEAR", {}},
                {Control::Toggle, t(39, 351), "EDIT", {}}};
    }
    if (m == "Thick") {
        // Frames 12, 38 and 76 put the voice labels at about -107°, -46° and +43°.
        const std::vector<std::pair<int, std::string>> voices{{12, "1"}, {38, "2"}, {76, "4"}};
        if (big)
            return {{Control::Knob, {49, 44, 67, 67}, "CRUSH", {}},
                    {Control::Knob, {49, 150.5, 67, 67}, "DRIVE", {}},
                    {Control::Knob, {49, 258, 67, 67}, "DETUNE", {}},
                    {Control::Knob, {60.5, 350.5, 44, 44}, "UNISON", voices}};
        return {{Control::Knob, {28, 43, 67, 67}, "CRUSH", {}},
                {Control::Knob, {28, 150, 67, 67}, "DRIVE", {}},
                {Control::Knob, {28, 257, 67, 67}, "DETUNE", {}},
                {Control::Knob, {40, 350, 44, 44}, "UNISON", voices}};
    }
    if (m == "Record") {
        if (big)
            return {{Control::Toggle, t(59, 27.5), "PLAY", {}},
                    {Control::Toggle, t(59, 106.5), "REC", {}},
                    {Control::Toggle, t(59, 185), "OVERDUB", {}},
                    {Control::Button, b(31, 277), "EXPORT", {}},
                    {Control::Button, b(87.5, 277), "PASTE", {}},
                    {Control::Button, b(59, 349.5), "CLEAR", {}}};
        return {{Control::Toggle, t(39, 27), "PLAY", {}},
                {Control::Toggle, t(39, 105), "REC", {}},
                {Control::Toggle, t(39, 185), "OVERDUB", {}},
                {Control::Button, b(10, 277), "EXPORT", {}},
                {Control::Button, b(66, 277), "PASTE", {}},
                {Control::Button, b(39, 350), "CLEAR", {}}};
    }
    // Orbit
    if (big)
        return {{Control::Toggle, t(151, 161), "SYNC", {}},
                {Control::Knob, {140.5, 51.5, 67, 67}, "RATE", {}},
                {Control::Knob, {39.5, 118.5, 67, 67}, "X AMOUNT", {}},
                {Control::Knob, {241.5, 118.5, 67, 67}, "Y AMOUNT", {}}};
    return {{Control::Toggle, t(39, 27), "SYNC", {}},
            {Control::Knob, {28, 107, 67, 67}, "RATE", {}},
            {Control::Knob, {28, 214, 67, 67}, "X AMOUNT", {}},
            {Control::Knob, {28, 321, 67, 67}, "Y AMOUNT", {}}};
}

}  // namespace

void drawModulePanel(Canvas& c, int dc, const std::string& m)
{
    // Only Filter and Orbit at dc 0 use the wide 346 × 236 panel; other dc 0 panels are 163 × 415
    // and every dc 1 panel is 124 × 416.
    const bool wide = dc == 0 && (m == "Filter" || m == "Orbit");
    const double w = dc == 0 ? (wide ? 346 : 163) : 124;
    const double h = dc == 0 ? (wide ? 236 : 415) : 416;
    c.panel(0.5, 0.5, w - 1, h - 2, 7);
    // Thick is titled AMP, and any unmatched name falls to ORBIT, the same fallback moduleControls
    // uses.
    const std::string title = m == "Thick" ? "AMP" : m == "Filter" ? "FILTER" : m == "Delay" ? "DELAY"
                              : m == "Path" ? "PATH" : m == "Record" ? "RECORD" : "ORBIT";
    // Title plate with a thin accent line.
    if (wide) {
        c.text(title, 12, 19, 11, 2.2, pal::kTitle, Align::Left);
        c.line(12, 25.5, 12 + c.textWidth(title, 11, 2.2), 25.5, 1, pal::kGreen, 0.8);
    } else {
        c.textCentred(title, w / 2, 13, 10, 2.2, pal::kTitle);
        const double tw = c.textWidth(title, 10, 2.2);
        // The centred accent line is shortened on the right by 2.2, the same value passed as the
        // title text's fifth argument.
        c.line(w / 2 - tw / 2, 20.5, w / 2 + tw / 2 - 2.2, 20.5, 1, pal::kGreen, 0.8);
    }
    // Knobs get a well, step labels when present, and a caption 7 below when named. Toggles and
    // buttons get only their caption here.
    for (const Control& ctl : moduleControls(dc, m)) {
        const double cx = ctl.r.x + ctl.r.w / 2;
        if (ctl.kind == Control::Knob) {
            knobWell(c, ctl.r);
            if (!ctl.steps.empty()) stepLabels(c, ctl.r, ctl.steps);
            if (!ctl.name.empty()) caption(c, ctl.name, cx, ctl.r.y + ctl.r.h + 7, 8);
        } else {
            caption(c, ctl.name, cx, ctl.r.y + ctl.r.h + 7, 8);
        }
    }
    if (m == "Path") {
        // The mode knob carries its own step labels; name it on its left.
        const auto ctl = moduleControls(dc, m)[2];
        c.text("MODE", ctl.r.x + ctl.r.w / 2, ctl.r.y + ctl.r.h + 10, 8, 1, pal::kCaption, Align::Centre);
    }
}

void drawTabBar(Canvas& c, int dc, int lit)
{
    // Touch slots are (W + 20) / 7 wide in the group; the bar is drawn at its offset.
    const double slot = dc == 0 ? 970.0 / 7 : 721.0 / 7;
    const double off = dc == 0 ? 5 : 10;
    const double h = dc == 0 ? 30 : 26;
    const char* names[6] = {"XY PAD", "TIMBRES", "ENV + MOD", "SCALE", "4-TRACK", "SETUP"};
    for (int k = 0; k < 6; ++k) {
        // Each tab is inset 2 units inside its slot after shifting left by off, with the left end
        // clamped at 0. For dc 1 this gives tab 0 at 0..91 and tab 1 at 95..194.
        double x0 = std::max(0.0, k * slot - off + 2), x1 = (k + 1) * slot - off - 2;
        // A lit value outside 0..5 leaves every tab unlit.
        const bool on = k == lit;
        if (on) {
            c.fillVertical(x0, 1, x1 - x0, h - 2, 5, {0.24, 0.27, 0.29}, {0.17, 0.19, 0.21});
            c.ledBar(x0 + 10, h - 5, x1 - x0 - 20, 2.5, pal::kGreen, true);
        } else {
            c.fillVertical(x0, 1, x1 - x0, h - 2, 5, {0.15, 0.165, 0.185}, {0.12, 0.13, 0.145});
        }
        // The edge strength is 0.15 for the lit tab and 0.06 otherwise.
        c.edges(x0, 1, x1 - x0, h - 2, 5, on ? 0.15 : 0.06, 0.0, c.hairline());
        const double size = dc == 0 ? 12 : 10.5;
        c.textCentred(names[k], (x0 + x1) / 2, h / 2 - 1.5, size, size * 0.16, on ? pal::kGreen : pal::kCaption);
    }
}

void drawMatrixHeader(Canvas& c, int dc, int lit)
{
    // Slots are W/4 wide in the matrix; the header is drawn at (2, 1).
    const double W = dc == 0 ? 492 : 384;
    const double slot = W / 4;
    const double h = 30;
    for (int k = 0; k < 4; ++k) {
        // The -2 and +2 cancel, so x0 is the slot's left edge (clamped at 0) and x1 sits 4 units
        // inside its right edge. For dc 0 the slot is 123 wide, so tab 1 spans 123..242.
        const double x0 = std::max(0.0, k * slot - 2 + 2), x1 = (k + 1) * slot - 2 - 2;
        const bool on = k == lit;
        c.fillVertical(x0, 1, x1 - x0, h - 2, 5, on ? Rgb{0.24, 0.27, 0.29} : Rgb{0.15, 0.165, 0.185},
                       on ? Rgb{0.17, 0.19, 0.21} : Rgb{0.12, 0.13, 0.145});
        // Unlike the tab bar, no edges are drawn, and the LED bar is inset 12 units instead of 10.
        if (on) c.ledBar(x0 + 12, h - 5, x1 - x0 - 24, 2.5, pal::kGreen, true);
        c.textCentred("MOD " + std::to_string(k + 1), (x0 + x1) / 2, h / 2 - 1.5, 10.5, 1.6,
                      on ? pal::kGreen : pal::kCaption);
    }
}

void drawZoomTitle(Canvas& c, const std::string& title)
{
    // Title and underline are centred on x 85; the underline's right end is shortened by 2.4 as in
    // the module panels.
    c.textCentred(title + " ENVELOPE", 85, 22, 12, 2.4, pal::kTitle);
    const double tw = c.textWidth(title + " ENVELOPE", 12, 2.4);
    c.line(85 - tw / 2, 32.5, 85 + tw / 2 - 2.4, 32.5, 1, pal::kGreen, 0.8);
}

void drawZoomParams(Canvas& c)
{
    // Value slots at the baselines 96, 167, 238, 309 of the zoomed envelope, 56.5 above this picture.
    c.fillRounded(0, 0, 100, 290, 8, {0, 0, 0}, 0.35);
    const char* stages[4] = {"ATTACK", "DECAY", "SUSTAIN", "RELEASE"};
    for (int i = 0; i < 4; ++i) {
        // Slot baselines shifted into this picture come out at 39.5, 110.5, 181.5 and 252.5.
        // Captions sit 33 above each, and the green rule 4.5 below stays inside the 290-tall
        // backing.
        const double base = 96 + 71 * i - 56.5;
        leftCaption(c, stages[i], 12, base - 33, 7.5);
        c.line(12, base + 4.5, 88, base + 4.5, 1, pal::kGreen, 0.3);
    }
}

void drawModStrips(Canvas& c, int dc)
{
    // The dc 1 strip is taller and its wheels sit 10 units lower, keeping the 190-tall wheel beds
    // inside the 205 height.
    const double w = dc == 0 ? 104 : 110, h = dc == 0 ? 192 : 205;
    // Wheel positions relative to the strip picture.
    const double wx[2] = {dc == 0 ? 2.5 : 9.0, dc == 0 ? 51.0 : 57.0};
    const double wy = dc == 0 ? 0 : 10;
    c.fillRounded(0, 0, w, h, 8, {0.11, 0.12, 0.135});
    for (double x : wx) {
        c.bed(x - 1, wy - 1, 50, 190, 6);
        // Wheel body: a vertical cylinder lit from the top.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, wy, 0, wy + 188);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.09, 0.10, 0.11);
        cairo_pattern_add_color_stop_rgb(p, 0.3, 0.20, 0.215, 0.235);
        cairo_pattern_add_color_stop_rgb(p, 0.7, 0.16, 0.17, 0.19);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.065, 0.07);
        c.roundedRect(x + 5, wy + 3, 38, 182, 4);
        cairo_set_source(c.cr(), p);
        cairo_fill(c.cr());
        cairo_pattern_destroy(p);
        // Ridges every 6 units from wy + 10 up to wy + 178, which is 29 lines.
        for (double y = wy + 10; y < wy + 180; y += 6) c.line(x + 7, y, x + 41, y, 0.8, {0, 0, 0}, 0.3);
        // The white centre mark at wy + 94 is the middle of the body (3 to 185).
        c.line(x + 5, wy + 94, x + 43, wy + 94, 1.5, {1, 1, 1}, 0.25);
    }
    // Captions at x + 24 are centred on each 50-wide bed, which starts at x - 1.
    caption(c, "PITCH", wx[0] + 24, h - 6, 7);
    caption(c, "MOD", wx[1] + 24, h - 6, 7);
}

void drawFloatingWindow(Canvas& c)
{
    const double w = 200, h = 150;
    // The black half-alpha shadow is drawn 2 units lower than the body, which then covers all of
    // it but the lower edge.
    c.fillRounded(0, 2, w, h - 2, 10, {0, 0, 0}, 0.5);
    c.fillVertical(0, 0, w, h - 2, 10, {0.23, 0.25, 0.275}, {0.16, 0.175, 0.19});
    c.setColour({1, 1, 1}, 0.12);
    // A highlight one hairline tall runs across the top, inset 10 units from each side.
    cairo_rectangle(c.cr(), 10, 0, w - 20, c.hairline());
    cairo_fill(c.cr());
    // The pan well is centred at (71, 77) with radius 39.5; the PAN caption shares its x.
    knobWell(c, {33, 39, 76, 76});
    caption(c, "PAN", 71, 127, 8);
    c.bed(125, 21, 20, 112, 5);
    // VOL is centred on the first bed (125 + 10); the second bed at x 173 has no caption.
    caption(c, "VOL", 135, 141, 8);
    c.bed(173, 17, 16, 116, 4);
    leftCaption(c, "TRACK", 12, 14, 8);
}

}  // namespace art
