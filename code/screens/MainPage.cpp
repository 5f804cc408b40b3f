// The main page, row by row.
#include "screens/MainPage.h"

#include "dsp/CountIn.h"
#include "dsp/Synth.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackPage.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "screens/CCPopup.h"
#include "screens/Callbacks.h"
#include "screens/ModulePanels.h"
#include "screens/PageRows.h"
#include "screens/Pages.h"
#include "screens/ParamCallback.h"
#include "screens/SetupPage.h"
#include "ui/AlertPopup.h"
#include "ui/BPMButton.h"
#include "ui/Button.h"
#include "ui/FilePopup.h"
#include "ui/HTabGroup.h"
#include "ui/Knob.h"
#include "ui/Label.h"
#include "ui/MinMaxSlider.h"
#include "ui/SaveButton.h"
#include "ui/ScaleSlider.h"
#include "ui/Switch.h"
#include "ui/Table.h"
#include "ui/Wheels.h"
#include "util/FileSystem.h"

namespace {

// Colours shared by the page's setup functions.
const ViewColor kBlack{0.0f, 0.0f, 0.0f};
const ViewColor kDisplayGreen{0.0f, 0.8f, 0.0f};
const ViewColor kBrightGreen{0.0f, 1.0f, 0.0f};
const ViewColor kDarkGreen{0.004f, 0.271f, 0.004f};

void hidden(View* v) { v->setAlpha(0.0f); }
// Invisible and takes no touches, so it neither shows nor catches taps meant for what lies
// beneath.
void hiddenBackdrop(View* v)
{
    v->setAlpha(0.0f);
    v->_touchEnabled = false;
}
void presetPanel(View* v)
{
    v->_backgroundColor = kBlack;
    v->setAlpha(0.0f);
}
void nameDisplay(View* v)
{
    v->_text = "default";
    v->_textColor = kDisplayGreen;
}
void tempoDisplay(View* v)
{
    // The tempo and its displayed text are set together, so both read 120 at start.
    static_cast<BPMButton*>(v)->setTempo(120.0f);
    v->_text = "120";
    v->_textColor = kDisplayGreen;
}
// Lets the keyboard slider follow several touches at once.
void multiTouch(View* v) { v->_multiTouch = true; }

// The hold switch's pictures, loaded once and kept for the life of the interface.
void holdPictures(View* v)
{
    auto* s = static_cast<Switch*>(v);
    // Loaded on the first call only and never freed; every switch set up here shares the two
    // pictures.
    static Image* on = new Image("graphics/UI/HoldOn.png");
    static Image* off = new Image("graphics/UI/HoldOff.png");
    s->_onImage = on;
    s->_offImage = off;
    // The switch takes the on picture's size, whatever width and height its row gave.
    s->_frame.w = float(on->width());
    s->_frame.h = float(on->height());
}

// ---- the preset panel "pad:root" ----

void backdrop(View* v)
{
    v->_backgroundColor = kBlack;
    v->_touchEnabled = false;
}
void buttonStrip(View* v)
{
    v->_backgroundColor = kBrightGreen;
    v->setAlpha(0.3f);
}
// A list's heading. Its frame reaches down over the top of the list's first row (the text sits
// above the list): it takes no touches, so a tap there reaches the row.
void heading(View* v, const char* text)
{
    v->_touchEnabled = false;
    v->_text = text;
    v->_fontSize = 30.0f;
    v->_textColor = kBrightGreen;
    v->setAlpha(0.7f);
}
void categoriesHeading(View* v) { heading(v, "CATEGORIES"); }
void presetsHeading(View* v) { heading(v, "PRESETS"); }
void presetList(View* v)
{
    auto* t = static_cast<Table*>(v);
    t->_backgroundColor = kBlack;
    t->setAlpha(0.9f);
    // The visible row count depends on the layout's device class value.
    switch (Layout::instance()->deviceClass()) {
    case 0: t->_scroll.visibleRows = 19; break;
    case 1: t->_scroll.visibleRows = 13; break;
    default: t->_scroll.visibleRows = 15; break;
    }
}
void categoryList(View* v)
{
    presetList(v);
    // Looks like the preset list, and also shows a "." entry as uncategorized.
    static_cast<Table*>(v)->_showDotAsUncategorized = true;
}
void stepButton(View* v, const char* text)
{
    v->_text = text;
    v->_backgroundColor = kDisplayGreen;
    v->_textColor = kDarkGreen;
}
void nextButton(View* v) { stepButton(v, ">>"); }
void previousButton(View* v) { stepButton(v, "<<"); }

void addPresetPanel(View* panel)
{
    // Rows are added in order, so the backdrop is drawn first and the lists last, on top.
    static const PageRow rows[] = {
        {make<Presets>, "", rectOf(84), backdrop},
        {make<View>, "", rectOf(85), buttonStrip},
        {make<Label>, "", rectOf(86), categoriesHeading},
        {make<Label>, "", rectOf(87), presetsHeading},
        {make<Table>, "pad:presets", rectOf(91), presetList, presetSelectCallback},
        {make<Table>, "pad:cats", rectOf(90), categoryList, categoryCallback},
    };
    static const PageRow buttons[] = {
        {make<SimpleButton>, "", rectOf(89), nextButton, nextPresetCallback},
        {make<SimpleButton>, "", rectOf(88), previousButton, previousPresetCallback},
    };
    // views follows row order: views[1] is the green button strip, and the two step buttons become
    // its children.
    const std::vector<View*> views = addRows(panel, rows);
    addRows(views[1], buttons);
    keepListRowsTouchable(views);
}

// ---- the shared popups: the whole screen, their panels placed by their own classes ----

ViewRect wholeScreen()
{
    const Layout& layout = *Layout::instance();
    return {0, 0, float(layout.screenWidth()), float(layout.screenHeight())};
}

// The row's rect is ignored; the popup covers the screen and is kept in sharedAlertPopup, which
// the CC prompt and the mapping chooser show.
View* makeAlertPopup(const ViewRect&)
{
    sharedAlertPopup = new AlertPopup(wholeScreen());
    return sharedAlertPopup;
}

View* makeCcPopup(const ViewRect&)
{
    return addCcPopup(nullptr, wholeScreen());
}

View* makeFilePopup(const ViewRect&)
{
    // Without a file system, the popup gets an empty documents root.
    const std::string documents = mainFileSystem ? mainFileSystem->documentsRoot() : std::string();
    sharedFilePopup = new FilePopup(wholeScreen(), documents);
    return sharedFilePopup;
}

} // namespace

View* buildTabBar()
{
    View* bar = new HTabGroup(placeFrame(rectOf(8)));
    bar->addChild(buildXyPadPage());
    bar->addChild(buildTimbrePage());
    bar->addChild(buildModPage());
    bar->addChild(buildScalePage());
    // A blank page is added first, then buildFourTrackPage fills it.
    View* fourTrack = bar->addChild(makePage(131));
    const std::string work = mainFileSystem ? mainFileSystem->workRoot() : std::string();
    FourTrack* recorder =
        buildFourTrackPage(fourTrack, work, mainSynth ? &mainSynth->eventMutex() : nullptr, mainCountIn);
    // The documents root is set only when a recorder came back and a file system exists.
    if (recorder && mainFileSystem)
        recorder->documentsRoot = mainFileSystem->documentsRoot();
    bar->addChild(buildSetupPage());
    return bar;
}

void addMainPage(View* root)
{
    // Child order is drawing and touch order: the hidden strips backdrop lowest, then the preset
    // panel, displays, wheels and keyboard.
    static const PageRow top[] = {
        {make<View>, "mod:strips", rectPictureOf(78), hiddenBackdrop},
        {make<Presets>, "pad:root", rectOf(83), presetPanel},
        {make<SaveButton>, "pad:name", rectOf(18), nameDisplay},
        {make<BPMButton>, "pad:bpm", rectOf(21), tempoDisplay},
        {make<PitchWheel>, "pit", pointOf(79, 48, 188), hidden, nullptr, 0.0f},
        {make<ModWheel>, "mod", pointOf(80, 48, 188), hidden, nullptr, 0.0f},
        {make<ScaleSlider>, "scl:top", rectOf(81), multiTouch},
        {make<MinMaxSlider>, "scl:bot", rectOf(77)},
    };
    static const PageRow bottom[] = {
        {make<UniPolarKnob>, "vol", pointOf(24, 42, 42), nullptr, paramCallback, 1.0f},
        {make<UniPolarKnob>, "scl:correction", pointOf(25, 42, 42), nullptr, correctionCallback, 0.5f},
        {make<UniPolarKnob>, "scl:glide", pointOf(26, 42, 42), nullptr, paramCallback, 0.5f},
        {make<Switch>, "scl:hold", pointOf(76, 120, 32), holdPictures, holdCallback, 0.0f},
        {makeAlertPopup, "", frameOf(0, 0, 0, 0), hidden},
        {makeFilePopup, "", frameOf(0, 0, 0, 0), hidden},
        {makeCcPopup, "", frameOf(0, 0, 0, 0), hidden},
    };
    const std::vector<View*> views = addRows(root, top);
    // views[1] is "pad:root", which receives the preset lists and buttons.
    addPresetPanel(views[1]);
    // The tab bar is added after the top rows, so its pages draw above them.
    root->addChild(buildTabBar());
    // The XY pad and the keyboard exist now: the panels' callbacks reach them.
    resolvePageWidgets();
    addModuleTabGroups(root);
    // The bottom rows come last, so the whole-screen popups draw above everything else.
    addRows(root, bottom);
}
