// The module panels and the tab groups that page through them.
#include "screens/ModulePanels.h"

#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "screens/Callbacks.h"
#include "screens/PageRows.h"
#include "screens/ParamCallback.h"
#include "ui/BusyIndicator.h"
#include "ui/Button.h"
#include "ui/Knob.h"
#include "ui/TabGroup.h"
#include "ui/Toggle.h"

#include <span>
#include <string>

// Filled by buildRecordPanel; its three fields stay null until that panel is built.
RecorderToggles recorderToggles;

namespace {

// ---- settings shared by rows ----

void redOnRelease(View* v) { static_cast<Toggle*>(v)->setImageSet(0); }
// Picks image set 1 and sets _toggleOnPress; greenOnPress and redOnPress differ only in the image
// set (1 against 0).
void greenOnPress(View* v)
{
    auto* t = static_cast<Toggle*>(v);
    t->setImageSet(1);
    t->_toggleOnPress = true;
}
void redOnPress(View* v)
{
    auto* t = static_cast<Toggle*>(v);
    t->setImageSet(0);
    t->_toggleOnPress = true;
}
void recordImages(View* v) { static_cast<RecToggle*>(v)->setImages(); }
// The transport toggles show "off" before their callbacks are attached: a start value given
// through the callback would start playing or recording (after a count-in) at every launch.
void stoppedGreenOnPress(View* v)
{
    greenOnPress(v);
    v->setValue(0.0f);
}
void stoppedRecord(View* v)
{
    recordImages(v);
    v->setValue(0.0f);
}
// Sets the grey background, the black image set and _picturesShown together; each Button row on
// the RECORD and PATH panels uses it as its settings step.
void blackButton(View* v)
{
    auto* b = static_cast<Button*>(v);
    b->_backgroundColor = {0.7f, 0.7f, 0.7f};
    b->setBlackImages();
    b->_picturesShown = true;
}
void rateKnob(View* v) { static_cast<UniPolarKnob*>(v)->_rateKnob = true; }
void delayKnob(View* v) { static_cast<UniPolarKnob*>(v)->_delayKnob = true; }
void resetOnDoubleTap(View* v) { static_cast<UniPolarKnob*>(v)->_resetOnDoubleTap = true; }
void inverted(View* v) { static_cast<UniPolarKnob*>(v)->_inverted = true; }
// These three step tables each hold three values and differ only in their numbers; the
// filter-mode, unison and path-mode knobs each take their own.
void filterSteps(View* v) { static_cast<UniPolarKnob*>(v)->_steps = {38, 57, 78}; }
void unisonSteps(View* v) { static_cast<UniPolarKnob*>(v)->_steps = {12, 38, 76}; }
void pathSteps(View* v) { static_cast<UniPolarKnob*>(v)->_steps = {38, 58, 78}; }

// ---- the panels ----

struct LabelPlace {
    const char* name = nullptr; // under "graphics/UI/Modules/ModuleLabels/", without ".png"
    // A layout point id; makePanel passes it to Layout::point as the label's offset. The -1
    // default is never read, because a place with no name is skipped.
    int point = -1;
};

// rect is the layout rect id whose frame and picture the panel takes. up and down hold one label
// place per device-class index.
struct PanelSpec {
    int rect;
    const char* title;
    LabelPlace up[2];  // by device class 0, 1
    LabelPlace down[2];
};

// Makes a new Image on each call; makePanel stores it in the panel's extra images.
Image* labelPicture(const char* name)
{
    return new Image(std::string("graphics/UI/Modules/ModuleLabels/") + name + ".png");
}

// Device class 0 reads index 0 of up and down; any other class reads index 1. Every spec's down[0]
// is empty, so on class 0 only the up label is set. For FILTER, class 0 gets "OrbitUp" at point
// 64, and other classes also get "PathDown" at point 69.
View* makePanel(const PanelSpec& spec, std::span<const PageRow> rows)
{
    // The null parent leaves the panel unattached. The caller, such as addModuleTabGroups, adds it
    // to its tab group.
    View* panel = makeRow({make<View>, "", rectPictureOf(spec.rect)}, nullptr);
    panel->_text = spec.title;
    const int deviceClass = Layout::instance()->deviceClass() == 0 ? 0 : 1;
    const LabelPlace labels[2] = {spec.up[deviceClass], spec.down[deviceClass]};
    for (int i = 0; i < 2; ++i) {
        if (!labels[i].name)
            continue;
        // Slot 0 holds the up label and slot 1 the down label; a skipped slot is left as the
        // panel's constructor set it.
        panel->_extraImages[i] = labelPicture(labels[i].name);
        panel->_extraImageOffsets[i] = Layout::instance()->point(labels[i].point);
    }
    // Controls are added last, as children in row order. The labels are extra images, not
    // children, so child indices match row indices.
    addRows(panel, rows);
    return panel;
}

} // namespace

View* buildFilterPanel()
{
    // Static, so the rows are built once and read again on every call.
    static const PageRow rows[] = {
        {make<UniPolarKnob>, "fil:cutoff", rectOf(55), nullptr, paramCallback, 0.1f},
        {make<UniPolarKnob>, "fil:res", rectOf(56), nullptr, paramCallback, 1.0f},
        {make<BiPolarKnob>, "fil:amt", rectOf(59), resetOnDoubleTap, paramCallback, 1.0f},
        {make<UniPolarKnob>, "fil:hp", rectOf(58), filterSteps, filterModeCallback, 0.0f},
        {make<UniPolarKnob>, "fil:drive", rectOf(57), nullptr, paramCallback, 0.5f},
    };
    return makePanel({5, "FILTER", {{"OrbitUp", 64}, {"OrbitUp", 64}}, {{}, {"PathDown", 69}}}, rows);
}

View* buildDelayPanel()
{
    static const PageRow rows[] = {
        {make<Toggle>, "bpm:delay", rectOf(33), redOnRelease, nullptr, 0.0f},
        {make<UniPolarKnob>, "del:time", rectOf(34), delayKnob, paramCallback, 0.5f},
        {make<UniPolarKnob>, "del:feed", rectOf(35), nullptr, paramCallback, 0.25f},
        {make<UniPolarKnob>, "del:mix", rectOf(36), nullptr, paramCallback, 0.25f},
    };
    return makePanel({3, "DELAY", {{"PathUp", 68}, {"ThickUp", 72}}, {{}, {"RecordDown", 75}}}, rows);
}

View* buildAmpPanel()
{
    static const PageRow rows[] = {
        {make<UniPolarKnob>, "amp:crush", rectOf(42), nullptr, paramCallback, 1.0f, inverted},
        {make<UniPolarKnob>, "amp:drive", rectOf(43), nullptr, paramCallback, 0.0f},
        {make<UniPolarKnob>, "uni:detune", rectOf(44), nullptr, paramCallback, 0.0f},
        {make<UniPolarKnob>, "uni:num", rectOf(45), unisonSteps, unisonCallback, 0.0f},
    };
    return makePanel({2, "AMP", {{"RecordUp", 74}, {"RecordUp", 74}}, {{}, {"DelayDown", 71}}}, rows);
}

View* buildRecordPanel()
{
    // Both busy indicators share rect 48; rows 2, 3 and 4 are the transport toggles read back
    // below.
    static const PageRow rows[] = {
        {make<BusyIndicator>, "rec:busy", rectOf(48), nullptr, nullptr, 0.0f},
        {make<BusyIndicator>, "rec:play", rectOf(48), nullptr, nullptr, 0.0f},
        {make<Toggle>, "", rectOf(49), stoppedGreenOnPress, recorderPlayCallback},
        {make<RecToggle>, "", rectOf(50), stoppedRecord, recorderRecordCallback},
        {make<Toggle>, "", rectOf(51), redOnPress, recorderOverdubCallback, 0.0f},
        {make<Button>, "", rectOf(52), blackButton, recorderExportCallback},
        {make<Button>, "", rectOf(53), blackButton, recorderPasteCallback},
        {make<Button>, "", rectOf(54), blackButton, recorderClearCallback},
    };
    // Child 2 is the play toggle, child 3 the record toggle (a RecToggle) and child 4 the overdub
    // toggle, following the row order above.
    View* panel = makePanel({4, "RECORD", {{"ThickUp", 72}, {"DelayUp", 70}}, {{}, {"ThickDown", 73}}}, rows);
    // The phrase recorder takes these when it exists.
    recorderToggles.play = static_cast<Toggle*>(panel->_children[2]);
    recorderToggles.record = static_cast<Toggle*>(panel->_children[3]);
    recorderToggles.overdub = static_cast<Toggle*>(panel->_children[4]);
    return panel;
}

View* buildOrbitPanel()
{
    static const PageRow rows[] = {
        {make<Toggle>, "bpm:orbit", rectOf(60), redOnRelease, nullptr, 0.0f},
        {make<UniPolarKnob>, "lfo:rate", rectOf(61), rateKnob, paramCallback, 0.4f},
        {make<UniPolarKnob>, "lfo:amtx", rectOf(62), nullptr, paramCallback, 0.1f},
        {make<UniPolarKnob>, "lfo:amty", rectOf(63), nullptr, paramCallback, 0.09f},
    };
    return makePanel({6, "ORBIT", {{"FilterUp", 66}, {"PathUp", 68}}, {{}, {"FilterDown", 67}}}, rows);
}

View* buildPathPanel()
{
    static const PageRow rows[] = {
        {make<Toggle>, "bpm:path", rectOf(37), redOnRelease, nullptr, 0.0f},
        {make<UniPolarKnob>, "pth:rate", rectOf(38), rateKnob, paramCallback, 0.0f},
        {make<Toggle>, "pth:edit", rectOf(41), redOnRelease, pathEditCallback, 0.0f},
        {make<Button>, "", rectOf(40), blackButton, pathClearCallback},
        {make<UniPolarKnob>, "pth:ping", rectOf(39), pathSteps, pathModeCallback, 1.0f},
    };
    return makePanel({1, "PATH", {{"DelayUp", 70}, {"FilterUp", 66}}, {{}, {"OrbitDown", 65}}}, rows);
}

namespace {

using PanelBuilder = View* (*)();

// Up to three panels; unlisted slots are null and are skipped. On the large screen each group
// lists two panels, so its third slot is null.
struct TabGroupSpec {
    const char* name;
    ViewRect frame;
    ViewRect clip;
    PanelBuilder panels[3];
};

// Literal frames: the groups sit beside and below the pages, not on layout elements.
const TabGroupSpec kSmallScreenGroups[] = {
    {"mod:left", {732, 0, 136, 494}, {732, 35, 136, 422}, {buildFilterPanel, buildPathPanel, buildOrbitPanel}},
    {"mod:right", {871, 0, 136, 494}, {871, 35, 136, 422}, {buildAmpPanel, buildDelayPanel, buildRecordPanel}},
};
// Used for device class 0; small-screen groups are used for class 1.
const TabGroupSpec kLargeScreenGroups[] = {
    {"mod:left", {992, 0, 164.5f, 458}, {992, 40, 164.5f, 422}, {buildDelayPanel, buildPathPanel}},
    {"mod:right", {1174.5f, 0, 163.5f, 458}, {1174.5f, 40, 163.5f, 422}, {buildAmpPanel, buildRecordPanel}},
    {"mod:bottom", {992, 460, 346, 277}, {992, 496, 346, 241}, {buildFilterPanel, buildOrbitPanel}},
};

} // namespace

// Class 0 gives three groups of two panels each, and class 1 gives two groups of three panels
// each.
void addModuleTabGroups(View* parent)
{
    std::span<const TabGroupSpec> groups;
    switch (Layout::instance()->deviceClass()) {
    case 0:
        groups = kLargeScreenGroups;
        break;
    case 1:
        groups = kSmallScreenGroups;
        break;
    default:
        return;
    }
    for (const TabGroupSpec& spec : groups) {
        View* group = new TabGroup(spec.frame);
        group->_name = spec.name;
        // The clip is the frame's width but starts lower. For the small-screen "mod:left", the
        // frame spans y 0–494 and the clip spans y 35–457.
        group->_clipFrame = spec.clip;
        // Panels are built and added in the spec's order, one new panel for each listed builder.
        for (PanelBuilder build : spec.panels)
            if (build)
                group->addChild(build());
        parent->addChild(group);
    }
}
