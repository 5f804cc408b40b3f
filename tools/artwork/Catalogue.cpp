// Artwork generator: the catalogue — every atlas key with its size in points and its drawing.
// Sizes that change behaviour (touch areas, key widths, the window's own size) are chosen here
// against the layout tables; see the notes at each family.
#include "Catalogue.h"

#include "ArtPages.h"

#include <cstdio>

namespace art {

namespace {

using Map = std::map<std::string, Picture>;

void add(Map& m, const std::string& key, int w, int h, std::function<void(Canvas&)> draw)
{
    Picture p;
    p.w = w;
    p.h = h;
    p.draw = std::move(draw);
    m[key] = std::move(p);
}

void addButton(Map& m, const std::string& key, int w, int h, ButtonLook look)
{
    add(m, key, w, h, [=](Canvas& c) { drawButton(c, w, h, look); });
}

// An on/off pair: "<base>On" and "<base>Off". A momentary button shows its on picture while held.
void addPair(Map& m, const std::string& base, int w, int h, const std::string& label, bool momentary,
             Lamp lamp = Lamp::Green, double labelSize = 11, bool ledLeft = true)
{
    for (int on = 0; on < 2; ++on) {
        ButtonLook look;
        look.lit = on;
        look.pressed = momentary && on;
        look.lamp = lamp;
        look.label = label;
        look.labelSize = labelSize;
        look.ledLeft = ledLeft;
        addButton(m, base + (on ? "On" : "Off"), w, h, look);
    }
}

std::string num4(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

}  // namespace

std::map<std::string, Picture> buildCatalogue()
{
    Map m;
    // --- line and dot textures (plain entries: drawn at their pixel size) ---
    // The dot's middle row is the body of every line and its half columns the caps: radially symmetric.
    add(m, "Misc_Dot", 16, 16, [](Canvas& c) { drawSoftDot(c, 16, 16, 8, {1, 1, 1}); });
    add(m, "Misc_DotPath", 16, 16, [](Canvas& c) { drawSoftDot(c, 16, 16, 8, {1, 1, 1}); });
    add(m, "Misc_Gradient", 16, 16, [](Canvas& c) {
        // Ribbon profile across the trail: transparent edges at top and bottom, solid middle.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 16);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_rectangle(c.cr(), 0, 0, 16, 16);
        cairo_set_source(c.cr(), p);
        cairo_fill(c.cr());
        cairo_pattern_destroy(p);
    });
    // Trail dots are drawn at (x - 13.6a, y - 12.8a) scaled 0.8a: centred at (17, 16) of 34 x 32.
    add(m, "Misc_PathPointSolid", 34, 32, [](Canvas& c) { drawSoftDot(c, 34, 32, 13, {1, 1, 1}); });
    // Finger and path markers of the XY pad; the path point's width (16) is the pad margin.
    add(m, "UI_FingerPosition", 48, 48, [](Canvas& c) { drawRing(c, 48, 48, 17, 2.5, pal::kGreen, true); });
    add(m, "UI_PathPoint", 16, 16, [](Canvas& c) { drawRing(c, 16, 16, 5, 2, pal::kTitle, false); });

    // --- body and page backgrounds: the window takes the body's size ---
    add(m, "UI_Terrane_Body", 1024, 768, [](Canvas& c) { drawBody(c, 1); });
    add(m, "UI_Pro_Terrane_Body", 1366, 1024, [](Canvas& c) { drawBody(c, 0); });
    const int bw1 = kBackgroundW1, bh1 = kBackgroundH1, bw0 = kBackgroundW0, bh0 = kBackgroundH0;
    add(m, "UI_XYBackground", bw1, bh1, [](Canvas& c) { drawXyBackground(c, 1); });
    add(m, "UI_Pro_XYBackground", bw0, bh0, [](Canvas& c) { drawXyBackground(c, 0); });
    add(m, "UI_ModMatrix_ModMatrixBackground", bw1, bh1, [](Canvas& c) { drawModBackground(c, 1); });
    add(m, "UI_ModMatrix_Pro_ModMatrixBackground", bw0, bh0, [](Canvas& c) { drawModBackground(c, 0); });
    add(m, "UI_ModMatrix_AMPENVDisplay", bw1, bh1, [](Canvas& c) { drawEnvDisplay(c, "AMP"); });
    add(m, "UI_ModMatrix_FILTERENVDisplay", bw1, bh1, [](Canvas& c) { drawEnvDisplay(c, "FILTER"); });
    add(m, "UI_ModMatrix_MODENVDisplay", bw1, bh1, [](Canvas& c) { drawEnvDisplay(c, "MOD"); });
    add(m, "UI_ScalePage_KBScaleBackground", bw1, bh1, [](Canvas& c) { drawScaleBackground(c, 1); });
    add(m, "UI_ScalePage_Pro_KBScaleBackground", bw0, bh0, [](Canvas& c) { drawScaleBackground(c, 0); });
    add(m, "UI_4Track_4TrackBackground", bw1, bh1, [](Canvas& c) { drawFourTrackBackground(c, 1); });
    add(m, "UI_4Track_Pro_4TrackBackground", bw0, bh0, [](Canvas& c) { drawFourTrackBackground(c, 0); });
    add(m, "UI_Pro_TimbresBackground", bw0, bh0, [](Canvas& c) { drawTimbresBackground(c); });
    const char* setupNames[4] = {"Midi", "Presets", "Config", "Manual"};
    for (int sub = 0; sub < 4; ++sub) {
        add(m, std::string("UI_SetupPage_") + setupNames[sub] + "SetupBackground", bw1, bh1,
            [sub](Canvas& c) { drawSetupBackground(c, 1, sub); });
        add(m, std::string("UI_SetupPage_Pro_") + setupNames[sub] + "SetupBackground", bw0, bh0,
            [sub](Canvas& c) { drawSetupBackground(c, 0, sub); });
    }

    // --- module panels: the panel takes the picture's size and culls children outside it ---
    const char* modules[6][2] = {{"Path", "Path"}, {"Thick", "Thick"}, {"Delay", "Delay"},
                                 {"Record", "Record"}, {"Filter", "Filter"}, {"Orbit", "Orbit"}};
    for (const auto& mod : modules) {
        const std::string name = mod[0];
        add(m, "UI_Modules_" + name + "_" + name + "Group", 124, 416,
            [name](Canvas& c) { drawModulePanel(c, 1, name); });
        const bool wide = name == "Filter" || name == "Orbit";
        add(m, "UI_Modules_" + name + "_Pro_" + name + "Group", wide ? 346 : 163, wide ? 236 : 415,
            [name](Canvas& c) { drawModulePanel(c, 0, name); });
        for (int up = 0; up < 2; ++up) {
            const std::string shown = name == "Thick" ? "AMP" : name == "Path" ? "PATH" : name == "Delay" ? "DELAY"
                                      : name == "Record" ? "RECORD" : name == "Filter" ? "FILTER" : "ORBIT";
            add(m, "UI_Modules_ModuleLabels_" + name + (up ? "Up" : "Down"), 80, 16,
                [shown, up](Canvas& c) { drawModuleLabel(c, 80, 16, shown, up); });
        }
    }

    // --- tab bar (one lit tab per picture) and matrix headers (one lit slot) ---
    const char* tabs[6] = {"XYPad", "Tables", "EnvMod", "KBScale", "4Track", "Setup"};
    for (int k = 0; k < 6; ++k) {
        add(m, std::string("UI_TopBar_") + tabs[k], 608, 26, [k](Canvas& c) { drawTabBar(c, 1, k); });
        add(m, std::string("UI_TopBar_Pro_") + tabs[k], 826, 30, [k](Canvas& c) { drawTabBar(c, 0, k); });
    }
    for (int k = 0; k < 4; ++k) {
        add(m, "UI_ModMatrix_MOD" + std::to_string(k + 1), 380, 30, [k](Canvas& c) { drawMatrixHeader(c, 1, k); });
        add(m, "UI_ModMatrix_Pro_MOD" + std::to_string(k + 1), 488, 30, [k](Canvas& c) { drawMatrixHeader(c, 0, k); });
    }
    add(m, "UI_ModMatrix_Pro_ModZoomParams", 100, 290, [](Canvas& c) { drawZoomParams(c); });
    add(m, "UI_ModMatrix_Pro_ModZoomTitleAmp", 170, 40, [](Canvas& c) { drawZoomTitle(c, "AMP"); });
    add(m, "UI_ModMatrix_Pro_ModZoomTitleFilter", 170, 40, [](Canvas& c) { drawZoomTitle(c, "FILTER"); });
    add(m, "UI_ModMatrix_Pro_ModZoomTitleMod", 170, 40, [](Canvas& c) { drawZoomTitle(c, "MOD"); });
    // Shared by the LFO's sync and key-trigger switches: the captions are on the background.
    addPair(m, "UI_ModMatrix_SoftButton", 60, 26, "", false, Lamp::Green, 9, false);

    // --- module buttons: toggles and buttons take the picture's size as their touch area ---
    for (int in = 0; in < 2; ++in)
        for (int on = 0; on < 2; ++on) {
            ButtonLook red;
            red.pressed = in;
            red.lit = on;
            red.lamp = Lamp::Red;
            const std::string suffix = std::string(in ? "In" : "Out") + (on ? "On" : "Off");
            addButton(m, "UI_Modules_Buttons_Red" + suffix, 46, 46, red);
            ButtonLook green = red;
            green.lamp = Lamp::Green;
            addButton(m, "UI_Modules_Record_Green" + suffix, 46, 46, green);
        }
    for (int in = 0; in < 2; ++in) {
        ButtonLook black;
        black.pressed = in;
        black.lamp = Lamp::None;
        black.dark = true;
        addButton(m, std::string("UI_Modules_Buttons_BlackButton") + (in ? "In" : "Out"), 48, 48, black);
    }
    for (int right = 0; right < 2; ++right) {
        add(m, std::string("UI_Modules_Filter_") + (right ? "Right" : "Left") + "Switch", 46, 46, [right](Canvas& c) {
            ButtonLook look;
            look.lamp = Lamp::None;
            drawButton(c, 46, 46, look);
            c.fillRounded(right ? 25 : 9, 17, 12, 12, 3, pal::kGreen);
        });
    }

    // --- main page ---
    // The hold switch must stay clear of the volume knob 84 points to its right on both screens,
    // and low enough (22) to cover little of the keys, whose tops start 15 points below it.
    addPair(m, "UI_Hold", 76, 22, "HOLD", false, Lamp::Green, 9.5, true);
    add(m, "UI_ModStrips", 110, 205, [](Canvas& c) { drawModStrips(c, 1); });
    add(m, "UI_Pro_ModStrips", 104, 192, [](Canvas& c) { drawModStrips(c, 0); });
    // Wheel lights: drawn at (1, 2) and (1, 81) in the 48 x 188 pitch wheel, (2, 3) in the mod wheel.
    add(m, "UI_PitchUp", 46, 92, [](Canvas& c) { drawWheelPicture(c, 46, 92, true, false); });
    add(m, "UI_PitchDown", 46, 105, [](Canvas& c) { drawWheelPicture(c, 46, 105, false, false); });
    add(m, "UI_ModUp", 44, 182, [](Canvas& c) { drawWheelPicture(c, 44, 182, true, true); });
    // Keys: the white key's width (26) sets the keyboard's key pitch and minimum key width.
    add(m, "UI_WhiteKey", 26, 204, [](Canvas& c) { drawKey(c, 26, 204, false); });
    add(m, "UI_BlackKey", 26, 196, [](Canvas& c) { drawKey(c, 26, 196, true); });
    add(m, "UI_WhiteKeyGlow", 26, 176, [](Canvas& c) { drawKeyGlow(c, 26, 176, false); });
    add(m, "UI_BlackKeyGlow", 26, 169, [](Canvas& c) { drawKeyGlow(c, 26, 169, true); });
    // Key-range slider: the handle's width (22) sets the slider's key pitch.
    add(m, "UI_KeyPositionHandle", 22, 26, [](Canvas& c) {
        c.fillRounded(1, 2, 20, 24, 4, {0, 0, 0}, 0.5);
        c.fillVertical(1, 1, 20, 23, 4, {0.85, 0.87, 0.89}, {0.55, 0.57, 0.60});
        c.line(11, 6, 11, 19, 1.5, pal::kGreen);
    });
    add(m, "UI_KeyPositionFill", 40, 30, [](Canvas& c) {
        // Only the top 80 % of the middle third is shown, squeezed to half height.
        c.fillVertical(0, 2, 40, 20, 3, {0.30, 0.95, 0.58}, {0.14, 0.55, 0.32}, 0.85);
    });
    for (int n = 1; n <= 23; ++n)
        add(m, "UI_Battery_" + std::to_string(n), 36, 16, [n](Canvas& c) { drawBattery(c, 36, 16, n - 1); });

    // --- scale page ---
    // Note switches: at i*k + 5 (y 26 / 53) at 1x and i*k - 1 (y 21 / 48) at 2x, so the 2x pictures
    // carry 6 points more on the left and 5 on top. Width 42 keeps the 2x touch areas (48) within
    // the 48-point pitch. The class-0 on picture has the same size as the shared off picture,
    // which that screen uses too, so a note never changes shape when switched.
    for (const char* key : {"UI_ScalePage_ScaleOn", "UI_ScalePage_ScaleOff", "UI_ScalePage_Pro_ScaleOn"}) {
        const bool on = std::string(key).find("On") != std::string::npos;
        Picture p;
        p.w = 42;
        p.h = 140;
        p.padLeft2x = 6;
        p.padTop2x = 5;
        p.draw = [on](Canvas& c) { drawScaleKey(c, 42, 140, on); };
        m[key] = p;
    }
    // Mono and legato start 96 points apart: at most 96 wide.
    addPair(m, "UI_ScalePage_Mono", 90, 32, "MONO", false, Lamp::Green, 10);
    addPair(m, "UI_ScalePage_Legato", 90, 32, "LEGATO", false, Lamp::Green, 10);
    addPair(m, "UI_ScalePage_PhaseReset", 120, 32, "PHASE RESET", false, Lamp::Green, 10);
    addPair(m, "UI_ScalePage_EnvReset", 90, 32, "ENV RESET", false, Lamp::Green, 10);
    addPair(m, "UI_ScalePage_ScaleLock", 110, 40, "SCALE LOCK", false, Lamp::Green, 10);

    // --- setup page buttons (touch areas; spacing from the sub-pages' layout points) ---
    struct SetupButton {
        const char* name;
        const char* label;
        bool momentary;
        Lamp lamp;
    };
    const SetupButton midi[] = {{"BluetoothButton", "BLUETOOTH", true, Lamp::Green},
                                {"RefreshButton", "REFRESH", true, Lamp::Green},
                                {"LoadFromPreset", "BEND FROM PRESET", false, Lamp::Green},
                                {"SendChPressure", "SEND CHANNEL PRESSURE", false, Lamp::Green},
                                {"SendPolyPressure", "SEND POLY PRESSURE", false, Lamp::Green},
                                {"SendVelocity", "SEND VELOCITY", false, Lamp::Green},
                                {"MapCCs", "MAP CCS", false, Lamp::Green},
                                {"SaveLoadCCMap", "CC MAPS", true, Lamp::Green},
                                {"PanicButton", "PANIC", true, Lamp::Red}};
    for (const SetupButton& b : midi) {
        const std::string n = b.name;
        const bool send = n.rfind("Send", 0) == 0;
        const bool load = n == "LoadFromPreset";
        const int w1 = send ? 196 : load ? 136 : 94, h1 = send ? 36 : load ? 40 : 38;
        const int w0 = send ? 270 : load ? 190 : 134, h0 = send ? 50 : 54;
        addPair(m, "UI_SetupPage_MIDI_" + n, w1, h1, b.label, b.momentary, b.lamp, send ? 10.5 : 10);
        addPair(m, "UI_SetupPage_Pro_MIDI_" + n, w0, h0, b.label, b.momentary, b.lamp, send ? 13 : 12.5);
    }
    add(m, "UI_SetupPage_MIDI_SetupMIDIScrollbarHandle", 10, 40,
        [](Canvas& c) { c.fillRounded(2, 1, 6, 38, 3, pal::kGreen, 0.8); });
    const SetupButton presets[] = {{"NewPreset", "NEW PRESET", true, Lamp::Green},
                                   {"DeletePreset", "DELETE PRESET", true, Lamp::Red},
                                   {"RandomPreset", "RANDOM PRESET", true, Lamp::Green},
                                   {"AddPreset", "ADD PRESET", true, Lamp::Green},
                                   {"ExportPresets", "EXPORT PRESETS", true, Lamp::Green},
                                   {"ImportPresets", "IMPORT PRESETS", true, Lamp::Green}};
    for (const SetupButton& b : presets) {
        addPair(m, std::string("UI_SetupPage_Preset_") + b.name, 172, 56, b.label, true, b.lamp, 11);
        addPair(m, std::string("UI_SetupPage_Pro_Preset_") + b.name, 270, 64, b.label, true, b.lamp, 14);
    }
    const SetupButton config[] = {{"BackgroundAudio", "BACKGROUND AUDIO", false, Lamp::Green},
                                  {"RecorderBeep", "COUNT-IN BEEP", false, Lamp::Green},
                                  {"ModStrips", "WHEELS", false, Lamp::Green},
                                  {"Oscilloscope", "OSCILLOSCOPE", false, Lamp::Green}};
    for (const SetupButton& b : config) {
        addPair(m, std::string("UI_SetupPage_Configuration_") + b.name, 190, 70, b.label, false, b.lamp, 12);
        addPair(m, std::string("UI_SetupPage_Pro_Configuration_") + b.name, 280, 96, b.label, false, b.lamp, 15);
    }
    addPair(m, "UI_SetupPage_ViewManual", 256, 60, "VIEW MANUAL", true, Lamp::Green, 13);
    addPair(m, "UI_SetupPage_Pro_ViewManual", 284, 100, "VIEW MANUAL", true, Lamp::Green, 16);

    // --- four-track ---
    // Transport buttons at x = 10 + 62k in a 52-point bar.
    for (const char* t : {"Rewind", "Stop", "Play", "Pause", "Record"})
        for (int on = 0; on < 2; ++on) {
            const std::string which = t;
            add(m, std::string("UI_TransportBar_") + t + (on ? "On" : "Off"), 58, 32,
                [which, on](Canvas& c) { drawTransportIcon(c, 58, 32, which, on); });
        }
    // Track header switches: a 2 x 2 grid at (1 | 31, 1 | 30).
    const std::pair<const char*, const char*> small[] = {{"M", "M"}, {"S", "S"}, {"R", "R"}, {"Loop", "L"}};
    for (const auto& [name, letter] : small) {
        const Lamp lamp = std::string(name) == "R" ? Lamp::Red : Lamp::Green;
        for (int on = 0; on < 2; ++on) {
            ButtonLook look;
            look.lit = on;
            look.lamp = lamp;
            look.label = letter;
            look.labelSize = 10;
            addButton(m, std::string("UI_4Track_Small") + name + (on ? "On" : "Off"), 28, 28, look);
            addButton(m, std::string("UI_4Track_FloatingWindows_") + name + (on ? "On" : "Off"), 28, 28, look);
        }
    }
    addPair(m, "UI_4Track_Options", 70, 32, "OPTIONS", true, Lamp::Green, 9.5);
    // Narrow enough to stay left of the ruler's "1" and the playhead's flag (x 39 to 45 on the
    // page, the switch starting at 12 or 16): lamp above a small label.
    addPair(m, "UI_4Track_Snap", 22, 26, "SNAP", false, Lamp::Green, 6, false);
    add(m, "UI_4Track_ClipColor", 26, 158, [](Canvas& c) { drawHueStrip(c, 26, 158); });
    add(m, "UI_4Track_LeftPointer", 12, 24, [](Canvas& c) { c.triangle(12, 1, 1, 12, 12, 23, {0, 0, 0}, 0.9); });
    add(m, "UI_4Track_DownArrow", 16, 12, [](Canvas& c) { c.triangle(1, 1, 15, 1, 8, 11, pal::kCaption); });
    // Loop flags: at 1x the stems are 8 (start) and 21 (end) points into the picture; at 2x the
    // program draws them 8 points further right, so the 2x pictures lose those 8 points.
    struct FlagSpec {
        const char* key;
        int h;
        bool start;
        Rgb colour;
    };
    const FlagSpec flags[] = {{"UI_4Track_StartFlag", 61, true, pal::kGreen},
                              {"UI_4Track_EndFlag", 61, false, pal::kGreen},
                              {"UI_4Track_RecordStartFlag", 61, true, pal::kRed},
                              {"UI_4Track_RecordEndFlag", 61, false, pal::kRed},
                              {"UI_4Track_Pro_StartFlag", 89, true, pal::kGreen},
                              {"UI_4Track_Pro_EndFlag", 89, false, pal::kGreen}};
    for (const FlagSpec& f : flags) {
        Picture p;
        p.w = 24;
        p.h = f.h;
        p.cropLeft2x = 8;
        const bool start = f.start;
        const int h = f.h;
        const Rgb col = f.colour;
        p.draw = [start, h, col](Canvas& c) { drawFlag(c, 24, h, start ? 8 : 21, start, start, col); };
        m[f.key] = p;
    }
    // Playhead: drawn 7 points left of the play position.
    add(m, "UI_4Track_NowFlag", 14, 61, [](Canvas& c) {
        c.fillRounded(6, 0, 2, 61, 0, pal::kAmber);
        c.triangle(1, 0, 13, 0, 7, 8, pal::kAmber);
    });
    add(m, "UI_4Track_Pro_NowFlag", 14, 89, [](Canvas& c) {
        c.fillRounded(6, 0, 2, 89, 0, pal::kAmber);
        c.triangle(1, 0, 13, 0, 7, 8, pal::kAmber);
    });
    add(m, "UI_4Track_NowPointer", 16, 14, [](Canvas& c) { drawNowPointer(c, 16, 14); });
    add(m, "UI_4Track_Pro_NowPointer", 16, 14, [](Canvas& c) { drawNowPointer(c, 16, 14); });
    add(m, "UI_4Track_SmallVolFaderHandle", 30, 16, [](Canvas& c) {
        c.fillVertical(1, 1, 28, 14, 3, {0.85, 0.87, 0.89}, {0.55, 0.57, 0.6});
        c.line(4, 8, 26, 8, 1, {0, 0, 0}, 0.6);
    });
    add(m, "UI_4Track_FloatingWindows_4TrackFloatingControlWindow", 200, 150, [](Canvas& c) { drawFloatingWindow(c); });
    add(m, "UI_4Track_FloatingWindows_VolHandle", 40, 20, [](Canvas& c) {
        c.fillVertical(1, 1, 38, 18, 4, {0.85, 0.87, 0.89}, {0.55, 0.57, 0.6});
        c.line(6, 10, 34, 10, 1.5, pal::kGreen);
    });
    add(m, "UI_4Track_FloatingWindows_VolPanContents", 200, 150, [](Canvas& c) {
        c.bed(125, 21, 20, 112, 5);
        c.engraved("VOL", 135, 141, 8, pal::kCaption);
        c.engraved("PAN", 71, 127, 8, pal::kCaption);
    });
    for (int n = 1; n <= 4; ++n)
        add(m, "UI_4Track_FloatingWindows_Large" + std::to_string(n), 40, 40, [n](Canvas& c) {
            c.fillRounded(1, 1, 38, 38, 8, {0.15, 0.165, 0.185});
            c.textCentred(std::to_string(n), 20, 20, 20, 0, pal::kGreen);
        });
    // Meters: frame n shows n - 1 steps of the level.
    for (int n = 1; n <= 26; ++n) {
        add(m, "UI_4Track_FloatingWindows_LevelMeters_level" + std::to_string(n), 6, 112,
            [n](Canvas& c) { drawMeter(c, 6, 112, (n - 1) * 16 / 25, 16); });
        add(m, "UI_4Track_VolLeds_" + std::to_string(n), 3, 50,
            [n](Canvas& c) { drawMeter(c, 3, 50, (n - 1) * 10 / 25, 10); });
    }
    // The class-0 strips are drawn at half size: 6 x 150 shows as 3 x 75.
    for (int n = 1; n <= 37; ++n)
        add(m, "UI_4Track_Pro_VolLeds_" + std::to_string(n), 6, 150,
            [n](Canvas& c) { drawMeter(c, 6, 150, (n - 1) * 18 / 36, 18); });

    // --- dials: square frames stretched to each knob's size; 67 points (134 px at 2x) ---
    for (int n = 0; n <= 116; ++n)
        add(m, "Dial_Dial" + num4(n), 67, 67, [n](Canvas& c) { drawDial(c, 67, n / 115.0, false); });
    for (int n = 0; n <= 90; ++n)
        add(m, "SoftDial_SoftDial" + num4(n), 67, 67, [n](Canvas& c) { drawDial(c, 67, n / 89.0, true); });
    return m;
}

}  // namespace art
