// Artwork generator: review mock-ups of whole screens, composed from the loose pictures at the
// places the page builders put them. For judging the look only; nothing reads these files.
#include "Review.h"

#include "Canvas.h"
#include "PngWriter.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace art {

namespace {

// Mock paints onto one ARGB32 cairo surface in call order, so later calls cover earlier ones.
// write then saves it once.
class Mock {
public:
    // Only a reference to pics is kept, so the map must outlive the Mock.
    Mock(const std::map<std::string, Bitmap>& pics, int w, int h) : _pics(pics), _w(w), _h(h)
    {
        _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        _cr = cairo_create(_surface);
    }
    // The context is destroyed before the surface it draws on.
    ~Mock()
    {
        cairo_destroy(_cr);
        cairo_surface_destroy(_surface);
    }

    // A missing key is reported on stderr and skipped, so the rest of the mock still renders. With
    // a positive w, the bitmap is scaled to w×h. Otherwise it is drawn at its own pixel size.
    void put(const std::string& key, double x, double y, double w = -1, double h = -1)
    {
        auto it = _pics.find(key);
        if (it == _pics.end()) {
            std::fprintf(stderr, "review: no picture %s\n", key.c_str());
            return;
        }
        const Bitmap& b = it->second;
        // The bitmap's pixels are wrapped without copying. The const_cast is needed only because
        // cairo's call takes a non-const pointer, and the bitmap serves solely as the paint
        // source.
        cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<unsigned char*>(b.pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, b.w, b.h, b.stride);
        cairo_save(_cr);
        cairo_translate(_cr, x, y);
        if (w > 0) cairo_scale(_cr, w / b.w, h / b.h);
        cairo_set_source_surface(_cr, s, 0, 0);
        cairo_paint(_cr);
        cairo_restore(_cr);
        cairo_surface_destroy(s);
    }
    // Unlike put, at() throws std::out_of_range for an unknown key.
    int width(const std::string& key) const { return _pics.at(key).w; }

    // v from 0 to 1 picks a frame: round(v*115) for the main dial and round(v*89) for the green
    // soft dial, zero-padded to four digits. Example: v 0.5 gives lround(57.5) = 58, so
    // "Dial_Dial0058"; green gives 45, so "SoftDial_SoftDial0045". A value such as 38/115.0 lands
    // exactly on frame 38.
    void dial(double x, double y, double size, double v, bool green = false)
    {
        char name[40];
        if (green)
            std::snprintf(name, sizeof name, "SoftDial_SoftDial%04d", int(std::lround(v * 89)));
        else
            std::snprintf(name, sizeof name, "Dial_Dial%04d", int(std::lround(v * 115)));
        put(name, x, y, size, size);
    }
    // Interface text as the app draws it: size in points, y at the text's bottom.
    void text(const std::string& s, double x, double y, double size, Rgb c, bool centre = false)
    {
        Canvas cv(_cr, 1);
        // Text is placed a quarter of the text size above y, which sets it above the given bottom.
        cv.text(s, x, y - size * 0.25, size, 0, c, centre ? Align::Centre : Align::Left);
    }
    void box(double x, double y, double w, double h, Rgb c, double a)
    {
        Canvas cv(_cr, 1);
        // Rounded rectangle with corner radius 4, filled in colour c at alpha a.
        cv.fillRounded(x, y, w, h, 4, c, a);
    }
    void write(const std::string& path)
    {
        // The flush makes pending drawing reach the pixel buffer before writePng reads it.
        // writePng's result is not checked.
        cairo_surface_flush(_surface);
        writePng(path, cairo_image_surface_get_data(_surface), _w, _h, cairo_image_surface_get_stride(_surface));
    }

private:
    const std::map<std::string, Bitmap>& _pics;
    int _w, _h;
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

// Indexed by Page::tab in writeMockups. Index 1 is never used there.
const char* kTabs[6] = {"XYPad", "Tables", "EnvMod", "KBScale", "4Track", "Setup"};

// x and y are offsets from the panel's top left, s is the drawn dial size, and v is the dial value
// from 0 to 1.
struct KnobAt {
    double x, y, s, v;
};

void panel(Mock& m, const std::string& module, bool pro, double x, double y, const std::vector<KnobAt>& knobs)
{
    // Example: Filter with pro gives "UI_Modules_Filter_Pro_FilterGroup", and without pro gives
    // "UI_Modules_Filter_FilterGroup".
    m.put("UI_Modules_" + module + "_" + (pro ? "Pro_" : "") + module + "Group", x, y);
    for (const KnobAt& k : knobs) m.dial(x + k.x, y + k.y, k.s, k.v);
}

// dc 0 is the larger pro layout and any other value the smaller one. The body and the tab bar for
// kTabs[tab] come first, then panels, hold dials, battery, readouts, key-range slider and
// keyboard, all at fixed per-class coordinates.
void mainScreen(Mock& m, int dc, int tab)
{
    const bool pro = dc == 0;
    m.put(pro ? "UI_Pro_Terrane_Body" : "UI_Terrane_Body", 0, 0);
    m.put(std::string("UI_TopBar_") + (pro ? "Pro_" : "") + kTabs[tab], pro ? 32 : 32, pro ? 6.5 : 7);
    const Rgb green{0, 0.8, 0};
    if (!pro) {
        panel(m, "Filter", false, 738, 39,
              {{28, 214, 67, 0.1}, {28, 321, 67, 1}, {11, 126, 42, 0.5}, {39, 50, 42, 38 / 115.0}, {70, 126, 42, 1}});
        m.put("UI_Modules_ModuleLabels_OrbitUp", 760, 14);
        m.put("UI_Modules_ModuleLabels_PathDown", 760, 468);
        panel(m, "Thick", false, 877, 39, {{28, 43, 67, 0}, {28, 150, 67, 0}, {28, 257, 67, 0.3}, {40, 350, 44, 12 / 115.0}});
        m.put("UI_Modules_ModuleLabels_RecordUp", 899, 14);
        m.put("UI_Modules_ModuleLabels_DelayDown", 899, 468);
        m.dial(946, 532, 42, 1);
        m.dial(946, 612, 42, 0.5);
        m.dial(946, 692, 42, 0.5);
        m.put("UI_HoldOff", 862, 527);
        m.put("UI_Battery_18", 28, 525);
        m.text("default", 97, 476, 20, green);
        m.text("120", 599, 476, 20, green);
        // Key-range slider and keyboard (18 keys, white key width 26).
        const double pd = (583 - 22) / 17.0;
        m.put("UI_KeyPositionFill", 238 + 11 + pd * 4, 528, pd * 9, 15);
        m.put("UI_KeyPositionHandle", 238 + pd * 4, 523);
        m.put("UI_KeyPositionHandle", 238 + pd * 13, 523);
        // Key pitch for 18 keys: (895 + 12 - 26) / 17 is about 51.8 pixels.
        const double p = (895 + 12 - 26) / 17.0;
        const char* names[18] = {"D#2", "F2", "G2", "G#2", "A#2", "C3", "D3", "D#3", "F3",
                                 "G3", "G#3", "A#3", "C4", "D4", "D#4", "F4", "G4", "G#4"};
        for (int i = 0; i < 18; ++i) {
            // A name whose second character is '#' is a black key. Black keys sit 21 above the row
            // and white keys 13 above.
            const bool black = names[i][1] == '#';
            m.put(black ? "UI_BlackKey" : "UI_WhiteKey", 29 + i * p - 6, 563 + (black ? -21 : -13));
            // Index 6 is "D3", which is shown held, with the glow and the dot.
            if (i == 6) m.put("UI_WhiteKeyGlow", 29 + i * p - 6, 563 + 15);
            if (i == 6) m.put("Misc_Dot", 29 + i * p - 14 + 13, 563 + 7);
        }
        // The labels are drawn in a second pass so that no later key covers them.
        for (int i = 0; i < 18; ++i) {
            const bool black = names[i][1] == '#';
            m.text(names[i], 29 + i * p - 6 + 13, 563 + (black ? 45 : 52) + 5, 10, {0.5, 0.5, 0.5}, true);
        }
    } else {
        panel(m, "Delay", true, 992, 43, {{49.5, 108, 67, 0.5}, {49.5, 215, 67, 0.25}, {49.5, 322.5, 67, 0.25}});
        m.put("UI_Modules_Buttons_RedOutOff", 992 + 60, 43 + 27.5);
        m.put("UI_Modules_ModuleLabels_PathUp", 992 + 40, 14);
        panel(m, "Thick", true, 1174.5, 43, {{49, 44, 67, 0}, {49, 150.5, 67, 0}, {49, 258, 67, 0.2}, {60.5, 350.5, 44, 12 / 115.0}});
        m.put("UI_Modules_ModuleLabels_RecordUp", 1174.5 + 44.5, 14);
        panel(m, "Filter", true, 992, 501,
              {{69, 44, 67, 0.1}, {211.5, 44, 67, 1}, {36.5, 156, 44, 0.5}, {151.5, 156, 44, 38 / 115.0}, {265.5, 156, 44, 1}});
        m.put("UI_Modules_ModuleLabels_OrbitUp", 992 + 133, 474);
        m.dial(1281, 786, 42, 1);
        m.dial(1281, 866, 42, 0.5);
        m.dial(1281, 946, 42, 0.5);
        m.put("UI_HoldOn", 1190, 783);
        m.put("UI_Battery_23", 35, 780);
        m.text("default", 120, 706, 20, green);
        m.text("120", 818.5, 706, 20, green);
        const double pd = (908 - 22) / 17.0;
        m.put("UI_KeyPositionFill", 238 + 11 + pd * 4, 784, pd * 9, 15);
        m.put("UI_KeyPositionHandle", 238 + pd * 4, 779);
        m.put("UI_KeyPositionHandle", 238 + pd * 13, 779);
        const double p = (1225.5 + 12 - 26) / 17.0;
        for (int i = 0; i < 18; ++i) {
            // This layout has no name table: every third key from index 1 (1, 4, 7, …) is black.
            // There are no labels or glow.
            const bool black = (i % 3) == 1;
            m.put(black ? "UI_BlackKey" : "UI_WhiteKey", 34 + i * p - 6, 817.5 + (black ? -21 : -13));
        }
    }
}

void xyPage(Mock& m, int dc)
{
    // Page origin shared by every page function: (70, 88.5) for the pro class and (50, 62)
    // otherwise.
    const double bx = dc == 0 ? 70 : 50, by = dc == 0 ? 88.5 : 62;
    m.put(dc == 0 ? "UI_Pro_XYBackground" : "UI_XYBackground", bx, by);
    const double px = bx + (dc == 0 ? 17 : 10), py = by + (dc == 0 ? 6.5 : 10);
    m.put("UI_FingerPosition", px + 280, py + 150);
    for (int i = 0; i < 5; ++i) m.put("UI_PathPoint", px + 100 + i * 40, py + 250 - i * 20);
    // a falls from 1 to 0.125. Each solid point is 27.2a × 25.6a and is shifted back by half that
    // size (13.6a, 12.8a). The trail therefore stays centred on px+400+12i, py+100+6i while it
    // shrinks.
    for (int i = 0; i < 8; ++i) {
        const double a = 1 - i / 8.0;
        m.put("Misc_PathPointSolid", px + 400 + i * 12 - 13.6 * a, py + 100 + i * 6 - 12.8 * a, 34 * 0.8 * a, 32 * 0.8 * a);
    }
}

void modPage(Mock& m, int dc)
{
    const double bx = dc == 0 ? 70 : 50, by = dc == 0 ? 88.5 : 62;
    const bool pro = dc == 0;
    m.put(pro ? "UI_ModMatrix_Pro_ModMatrixBackground" : "UI_ModMatrix_ModMatrixBackground", bx, by);
    const double lx = bx + (pro ? 343 : 258), ly = by + (pro ? 20 : 18);
    // The green soft dials are drawn at 52 pixels.
    m.dial(lx + (pro ? 64 : 40), ly + (pro ? 47.5 : 22), 52, 0.5, true);
    m.dial(lx + (pro ? 282 : 205), ly + (pro ? 47.5 : 22), 52, 0.7, true);
    m.put("UI_ModMatrix_SoftButtonOff", lx + (pro ? 186 : 130), ly + (pro ? 75.5 : 50));
    m.put("UI_ModMatrix_SoftButtonOn", lx + (pro ? 403 : 301), ly + (pro ? 75.5 : 50));
    const double mx = bx + (pro ? 347 : 259), my = by + (pro ? 189 : 135);
    m.put(pro ? "UI_ModMatrix_Pro_MOD1" : "UI_ModMatrix_MOD1", mx + 2, my + 1);
    m.dial(mx + (pro ? 60 : 39), my + 32 + (pro ? 133 : 98), 52, 0.5, true);
    m.dial(mx + (pro ? 216 : 155), my + 32 + (pro ? 133 : 98), 52, 0.8, true);
    // Left edges of the three selector boxes. Each label is centred at +73 or +54, about half of
    // the box width of 147 or 108.
    const double sel[3] = {pro ? 11.0 : 10.0, pro ? 169.5 : 127.0, pro ? 328.0 : 244.0};
    const char* items[3] = {"lfo", "velocity", "filter-frequency"};
    for (int i = 0; i < 3; ++i) {
        m.box(mx + sel[i], my + 32 + (pro ? 42 : 36), pro ? 147 : 108, 32, {0, 0.25, 0}, 1);
        m.text(items[i], mx + sel[i] + (pro ? 73 : 54), my + 32 + (pro ? 42 : 36) + 22, 12, {0.9, 0.9, 0.9}, true);
    }
}

void scalePage(Mock& m, int dc)
{
    const double bx = dc == 0 ? 70 : 50, by = dc == 0 ? 88.5 : 62;
    const bool pro = dc == 0;
    m.put(pro ? "UI_ScalePage_Pro_KBScaleBackground" : "UI_ScalePage_KBScaleBackground", bx, by);
    const double ex = bx + (pro ? 52 : 34), ey = by + (pro ? 138 : 99), k = pro ? 63 : 48;
    // Scale steps that are lit, one per semitone from the first key. sharp picks the upper row (26
    // below ey) rather than the lower one (53).
    const bool major[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    const bool sharp[12] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        m.put(major[i] ? (pro ? "UI_ScalePage_Pro_ScaleOn" : "UI_ScalePage_ScaleOn") : "UI_ScalePage_ScaleOff",
              ex + i * k + 5, ey + (sharp[i] ? 26 : 53));
    const double sy = by + (pro ? 448 : 308);
    m.put("UI_ScalePage_MonoOn", bx + (pro ? 46 : 23), sy);
    m.put("UI_ScalePage_LegatoOff", bx + (pro ? 142 : 119), sy);
    m.put("UI_ScalePage_PhaseResetOn", bx + (pro ? 729 : 522), sy);
    m.put("UI_ScalePage_ScaleLockOff", bx + (pro ? 308 : 187), by + (pro ? 27 : 27));
    m.box(bx + (pro ? 48 : 31), by + (pro ? 27 : 26), pro ? 200 : 129, 43, {0, 0.25, 0}, 1);
    m.text("Major", bx + (pro ? 148 : 95), by + (pro ? 56 : 55), 15, {0.9, 0.9, 0.9}, true);
}

void setupPage(Mock& m, int dc)
{
    const double bx = dc == 0 ? 70 : 50, by = dc == 0 ? 88.5 : 62;
    const bool pro = dc == 0;
    m.put(pro ? "UI_SetupPage_Pro_MidiSetupBackground" : "UI_SetupPage_MidiSetupBackground", bx, by);
    const double sx = bx + (pro ? 230 : 210), sy = by;
    const std::string dir = pro ? "UI_SetupPage_Pro_MIDI_" : "UI_SetupPage_MIDI_";
    // x1 and y1 are the offsets for the smaller class, x0 and y0 for the pro class. The picture
    // key is dir + n + On/Off, for example "UI_SetupPage_Pro_MIDI_SendVelocityOn".
    struct B {
        const char* n;
        double x1, y1, x0, y0;
        bool on;
    };
    const B bs[] = {{"BluetoothButton", 9, 305, 12, 427, false}, {"RefreshButton", 107, 305, 152, 427, false},
                    {"LoadFromPreset", 305, 53, 436.5, 74.5, true}, {"SendChPressure", 206, 131, 305.5, 195, false},
                    {"SendPolyPressure", 206, 172, 305.5, 253, false}, {"SendVelocity", 206, 213, 305.5, 311, true},
                    {"MapCCs", 206, 255, 305.5, 369, false}, {"SaveLoadCCMap", 307, 255, 445.5, 369, false},
                    {"PanicButton", 206, 305, 305.5, 427, false}};
    for (const B& b : bs) m.put(dir + b.n + (b.on ? "On" : "Off"), sx + (pro ? b.x0 : b.x1), sy + (pro ? b.y0 : b.y1));
    // Same split as B: the fields ending in 1 are for the smaller class and those ending in 0 for
    // the pro class, with sizes as well as offsets.
    struct Box {
        double x1, y1, w1, h1, x0, y0, w0, h0;
        Rgb c;
    };
    const Box boxes[] = {{10, 57, 194, 102, 6, 64, 292, 154, {0, 0, 0}},
                         {10, 197, 194, 102, 6, 256, 292, 154, {0, 0, 0}},
                         {148, 18, 68, 40, 242, 25, 68, 40, {0, 0.25, 0}},
                         {148, 159, 68, 40, 242, 217, 68, 40, {0, 0.25, 0}},
                         {211, 55, 86, 40, 340, 79, 86, 40, {0, 0.25, 0}}};
    for (const Box& b : boxes)
        m.box(sx + (pro ? b.x0 : b.x1), sy + (pro ? b.y0 : b.y1), pro ? b.w0 : b.w1, pro ? b.h0 : b.h1, b.c, 1);
    m.text("Off", sx + (pro ? 20 : 20), sy + (pro ? 92 : 84), 15, {0, 0.9, 0});
    m.text("Omni", sx + (pro ? 276 : 182), sy + (pro ? 52 : 45), 15, {0.9, 0.9, 0.9}, true);
}

void fourTrackPage(Mock& m, int dc)
{
    const double bx = dc == 0 ? 70 : 50, by = dc == 0 ? 88.5 : 62;
    const bool pro = dc == 0;
    m.put(pro ? "UI_4Track_Pro_4TrackBackground" : "UI_4Track_4TrackBackground", bx, by);
    const double vx = bx + (pro ? 30 : 10), vy = by + (pro ? 16 : 10), vw = pro ? 810 : 628, vh = pro ? 494 : 361;
    const double b = pro ? 77 : 63, p = pro ? 94 : 67, h = pro ? 93 : 65;
    for (int i = 0; i < 4; ++i) {
        // Track rows are stacked up from the bottom of the view. Example for the smaller class:
        // 361 - 63 - 4*67 = 30 below vy for track 0, and 231 for track 3.
        const double ty = vy + vh - b - (4 - i) * p;
        m.box(vx, ty, vw, h, {0.15, 0.15, 0.15}, 1);
        m.box(vx + (pro ? 40 : 45), ty + 2, pro ? 658 : 467, h - 4, {0.1, 0.1, 0.1}, 1);
        const double hx = vx + (pro ? 733 : 546), hy = ty + (pro ? 4 : 2);
        // Track 1 shows record on and track 2 shows solo on; every track shows loop on.
        m.put(i == 1 ? "UI_4Track_SmallROn" : "UI_4Track_SmallROff", hx + 1, hy + 1);
        m.put("UI_4Track_SmallMOff", hx + 31, hy + 1);
        m.put(i == 2 ? "UI_4Track_SmallSOn" : "UI_4Track_SmallSOff", hx + 1 + 30, hy + 30);
        m.put("UI_4Track_SmallLoopOn", hx + 1, hy + 30);
        const double lx = vx + (pro ? 40 : 45);
        m.put(pro ? "UI_4Track_Pro_StartFlag" : "UI_4Track_StartFlag", lx + 60 - 8, ty + 2);
        m.put(pro ? "UI_4Track_Pro_EndFlag" : "UI_4Track_EndFlag", lx + 300 - 21, ty + 2);
        m.put(pro ? "UI_4Track_Pro_NowFlag" : "UI_4Track_NowFlag", lx + 150 - 7, ty + 2);
        const std::string leds = pro ? "UI_4Track_Pro_VolLeds_" : "UI_4Track_VolLeds_";
        const double mx = vx + (pro ? 719.5 : 533), my = ty + (pro ? 10.5 : 8);
        // The pro level meters are scaled to 3×75 pixels; the others are drawn at their own size.
        if (pro) {
            m.put(leds + "20", mx, my, 3, 75);
            m.put(leds + "24", mx + 3, my, 3, 75);
        } else {
            m.put(leds + "14", mx, my);
            m.put(leds + "17", mx + 3, my);
        }
    }
    const double tx = vx, ty = vy + (pro ? 430.5 : 296);
    m.box(tx, ty, vw, 52, {0.15, 0.15, 0.15}, 1);
    const char* t[5] = {"Rewind", "Stop", "Play", "Pause", "Record"};
    for (int k = 0; k < 5; ++k)
        m.put(std::string("UI_TransportBar_") + t[k] + (k == 2 ? "On" : "Off"), tx + 10 + 62 * k, ty + 10);
    m.put("UI_4Track_OptionsOff", tx + (pro ? 640 : 481), ty + 10);
    m.dial(tx + (pro ? 743 : 561), ty + (pro ? 6 : -1), 42, 0.9, true);
    m.dial(tx + (pro ? 457 : 339), ty + (pro ? 6 : -1), 42, 0.6, true);
    m.put("UI_4Track_SnapOff", vx + (pro ? 12 : 16), vy + (pro ? 22 : 10));
    // A floating control window with its dial and two level meters, drawn last so it lies over the
    // tracks.
    m.put("UI_4Track_FloatingWindows_4TrackFloatingControlWindow", vx + 300, vy + 60);
    m.dial(vx + 300 + 33, vy + 60 + 39, 76, 0.5, true);
    m.put("UI_4Track_FloatingWindows_LevelMeters_level18", vx + 300 + 175, vy + 60 + 19);
    m.put("UI_4Track_FloatingWindows_LevelMeters_level12", vx + 300 + 183, vy + 60 + 19);
}

// Every module panel with its controls, both screen classes side by side.
void panels(Mock& m)
{
    struct Ctl {
        // 'r' uses the same red pictures as 't'.
        char kind;  // 'k' knob, 't' red toggle, 'g' green toggle, 'r' record toggle, 'b' black button
        double x, y, s, v;
    };
    struct Panel {
        const char* name;
        // c1 holds the controls for the smaller class and c0 those for the pro class, with offsets
        // from the panel's top left.
        std::vector<Ctl> c1, c0;
    };
    const std::vector<Panel> list{
        {"Filter",
         {{'k', 28, 214, 67, 0.1}, {'k', 28, 321, 67, 1}, {'k', 11, 126, 42, 0.5}, {'k', 39, 50, 42, 38 / 115.0}, {'k', 70, 126, 42, 1}},
         {{'k', 69, 44, 67, 0.1}, {'k', 211.5, 44, 67, 1}, {'k', 36.5, 156, 44, 0.5}, {'k', 151.5, 156, 44, 57 / 115.0}, {'k', 265.5, 156, 44, 1}}},
        {"Delay",
         {{'t', 39, 27, 46, 1}, {'k', 28, 107, 67, 0.5}, {'k', 28, 214, 67, 0.25}, {'k', 28, 321, 67, 0.25}},
         {{'t', 60, 27.5, 46, 1}, {'k', 49.5, 108, 67, 0.5}, {'k', 49.5, 215, 67, 0.25}, {'k', 49.5, 322.5, 67, 0.25}}},
        {"Path",
         {{'t', 39, 27, 46, 0}, {'k', 28, 107, 67, 0}, {'k', 39, 216, 44, 58 / 115.0}, {'b', 39, 282, 48, 0}, {'t', 39, 351, 46, 1}},
         {{'t', 60, 27.5, 46, 0}, {'k', 49.5, 108, 67, 0}, {'k', 61, 217.5, 44, 58 / 115.0}, {'b', 60, 282.5, 48, 0}, {'t', 60, 350.5, 46, 1}}},
        {"Thick",
         {{'k', 28, 43, 67, 0}, {'k', 28, 150, 67, 0}, {'k', 28, 257, 67, 0.2}, {'k', 40, 350, 44, 38 / 115.0}},
         {{'k', 49, 44, 67, 0}, {'k', 49, 150.5, 67, 0}, {'k', 49, 258, 67, 0.2}, {'k', 60.5, 350.5, 44, 38 / 115.0}}},
        {"Record",
         {{'g', 39, 27, 46, 1}, {'r', 39, 105, 46, 0}, {'t', 39, 185, 46, 0}, {'b', 10, 277, 48, 0}, {'b', 66, 277, 48, 1}, {'b', 39, 350, 48, 0}},
         {{'g', 59, 27.5, 46, 1}, {'r', 59, 106.5, 46, 0}, {'t', 59, 185, 46, 0}, {'b', 31, 277, 48, 0}, {'b', 87.5, 277, 48, 1}, {'b', 59, 349.5, 48, 0}}},
        {"Orbit",
         {{'t', 39, 27, 46, 0}, {'k', 28, 107, 67, 0.4}, {'k', 28, 214, 67, 0.1}, {'k', 28, 321, 67, 0.09}},
         {{'t', 151, 161, 46, 0}, {'k', 140.5, 51.5, 67, 0.4}, {'k', 39.5, 118.5, 67, 0.1}, {'k', 241.5, 118.5, 67, 0.09}}}};
    // A control's v above 0 picks the On or In picture. For a knob, v is the dial value.
    auto place = [&](const Ctl& c, double ox, double oy) {
        switch (c.kind) {
        case 'k': m.dial(ox + c.x, oy + c.y, c.s, c.v); break;
        case 't': m.put(c.v > 0 ? "UI_Modules_Buttons_RedOutOn" : "UI_Modules_Buttons_RedOutOff", ox + c.x, oy + c.y); break;
        case 'r': m.put(c.v > 0 ? "UI_Modules_Buttons_RedOutOn" : "UI_Modules_Buttons_RedOutOff", ox + c.x, oy + c.y); break;
        case 'g': m.put(c.v > 0 ? "UI_Modules_Record_GreenOutOn" : "UI_Modules_Record_GreenOutOff", ox + c.x, oy + c.y); break;
        // Covers 'b' and any other kind letter.
        default: m.put(c.v > 0 ? "UI_Modules_Buttons_BlackButtonIn" : "UI_Modules_Buttons_BlackButtonOut", ox + c.x, oy + c.y); break;
        }
    };
    // The fill is larger than the 1600×880 surface; cairo clips it.
    m.box(0, 0, 1600, 1000, pal::kBodyBottom, 1);
    // Panels for the smaller class form a row at y 10, spaced a fixed 134 pixels apart.
    double x = 10;
    for (const Panel& p : list) {
        m.put(std::string("UI_Modules_") + p.name + "_" + p.name + "Group", x, 10);
        for (const Ctl& c : p.c1) place(c, x, 10);
        x += 134;
    }
    double x0 = 10, y0 = 450;
    for (const Panel& p : list) {
        const std::string key = std::string("UI_Modules_") + p.name + "_Pro_" + p.name + "Group";
        m.put(key, x0, y0);
        for (const Ctl& c : p.c0) place(c, x0, y0);
        // Pro panels differ in width, so each one advances by its own picture width plus 10. A
        // missing picture is reported by put and then throws here.
        x0 += m.width(key) + 10;
    }
}

}  // namespace

// Writes mock_panels.png plus five pages for each of the two classes, 11 files in all. The pro
// class is 1366×1024 and the other 1024×768. The main screen is drawn first, so each page's
// controls lie on top of it.
void writeMockups(const std::string& dir, const std::map<std::string, Bitmap>& pics)
{
    struct Page {
        const char* name;
        int tab;
        void (*fn)(Mock&, int);
    };
    // tab indexes kTabs: 0 XYPad, 2 EnvMod, 3 KBScale, 4 4Track and 5 Setup.
    const Page pages[] = {{"xy", 0, xyPage}, {"mod", 2, modPage}, {"scale", 3, scalePage},
                          {"4track", 4, fourTrackPage}, {"setup", 5, setupPage}};
    {
        // The inner block destroys this Mock, and so frees its surface, before the per-page mocks
        // are made.
        Mock m(pics, 1600, 880);
        panels(m);
        m.write(dir + "/mock_panels.png");
    }
    for (int dc = 0; dc < 2; ++dc)
        for (const Page& p : pages) {
            Mock m(pics, dc == 0 ? 1366 : 1024, dc == 0 ? 1024 : 768);
            mainScreen(m, dc, p.tab);
            p.fn(m, dc);
            m.write(dir + "/mock_class" + std::to_string(dc) + "_" + p.name + ".png");
        }
}

}  // namespace art
