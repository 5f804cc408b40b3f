// The modulation page of the tab bar: the three envelopes, the modulation LFO group and the
// four-slot modulation matrix.
//
// The matrix cells carry no names and no callbacks: the engine reads them through the matrix
// every block, and the patch files through its cell table (row x 8 + column).
#include "dsp/Synth.h"
#include "screens/Callbacks.h"
#include "screens/PageRows.h"
#include "screens/Pages.h"
#include "screens/ParamCallback.h"
#include "ui/PictureSwitch.h"
#include "ui/Envelope.h"
#include "ui/Knob.h"
#include "ui/ModMatrix.h"
#include "ui/MultiBox.h"
#include "ui/Switch.h"

#include <span>
#include <string>
#include <vector>

namespace {

// ---- envelopes ----

// The stages go straight to the engine once bound; the start stages (all 0) are written
// through, so the engine plays what the envelope shows from the start.
void envelope(View* v, const char* caption)
{
    auto* e = static_cast<Envelope*>(v);
    e->_text = caption;
    e->bindEngine(mainSynth);
    e->setValue(0.0f, 0.0f, 0.0f, 0.0f);
}
void ampEnvelope(View* v) { envelope(v, "AMP"); }
void filterEnvelope(View* v) { envelope(v, "FILTER"); }
void modEnvelope(View* v) { envelope(v, "ENV"); }

// ---- the LFO group ----

void group(View* v) { v->_drawSelf = false; }
// Green knobs keep their constructor's geometry (travel 228, last frame 89) and do not reset
// on a double tap.
void lfoRateKnob(View* v) { static_cast<UniPolarKnob*>(v)->_rateKnob = true; }
void softSwitch(View* v)
{
    setSwitchPictures(v, "graphics/UI/ModMatrix/SoftButtonOn.png", "graphics/UI/ModMatrix/SoftButtonOff.png");
}

const PageRow kLfoRows[] = {
    {make<GreenBiPolarKnob>, "mlfo:rate", rectOf(103), lfoRateKnob, paramCallback, 0.0f},
    {make<Switch>, "bpm:mlfo", rectOf(104), softSwitch},
    {make<GreenBiPolarKnob>, "mlfo:shape", rectOf(105), nullptr, paramCallback, 0.0f},
    {make<Switch>, "mlfo:reset", rectOf(106), softSwitch, lfoKeyTriggerCallback, 1.0f},
};

// ---- the matrix ----

const std::vector<std::string> kSourceItems = {
    "off", "lfo", "mod", "position-x", "position-y", "path-width",
};
// "pressure" here is "poly-pressure" in the patch files (the matrix translates).
const std::vector<std::string> kControlItems = {
    "off", "pressure", "velocity", "key-pitch", "mod-wheel", "pitch-bend",
    "accel-x", "accel-y", "accel-z", "pencil-angle",
};
const std::vector<std::string> kDestinationItems = {
    "off", "filter-frequency", "filter-resonance", "filter-amount", "filter-drive",
    "orbit-rate", "orbit-x-amount", "orbit-y-amount", "path-rate", "path-origin",
    "lfo-rate", "lfo-shape", "thick-detune", "pitch-1-semitone", "pitch-5-semitone", "volume",
};

void chooser(View* v, const std::vector<std::string>& items)
{
    auto* box = static_cast<MultiBox*>(v);
    box->_items = items;
    box->_fontSize = 12.0f;
    box->_backgroundColor = {0.0f, 0.25f, 0.0f};
}
void sourceChooser(View* v) { chooser(v, kSourceItems); }
void controlChooser(View* v) { chooser(v, kControlItems); }
void destinationChooser(View* v) { chooser(v, kDestinationItems); }
void amountKnob(View* v) { static_cast<UniPolarKnob*>(v)->_resetOnDoubleTap = true; }

struct MatrixCell {
    int column;
    PageRow row;
};

// One slot's cells in the order they are made (drawing and touch order).
const MatrixCell kSlotCells[] = {
    {1, {make<GreenBiPolarKnob>, "", rectOf(112), amountKnob, nullptr, 0.5f}}, // source amount
    {0, {make<MultiBox>, "", rectOf(114), sourceChooser}},
    {3, {make<GreenBiPolarKnob>, "", rectOf(113), amountKnob, nullptr, 0.5f}}, // control amount
    {2, {make<MultiBox>, "", rectOf(115), controlChooser}},
    {4, {make<MultiBox>, "", rectOf(116), destinationChooser, nullptr, 0.0f}},
};

const ViewRect kSlotFrame{0.0f, 32.0f, 384.0f, 193.0f}; // below the matrix's slot header

void addSlots(ModMatrix* matrix)
{
    for (int slot = 0; slot < ModMatrix::kRows; ++slot) {
        View* page = matrix->addChild(new View(kSlotFrame));
        page->_drawSelf = false;
        page->_text = "SLOT " + std::to_string(slot);
        for (const MatrixCell& cell : kSlotCells)
            matrix->setCell(slot, cell.column, makeRow(cell.row, page));
    }
}

View* makeMatrix(const ViewRect& frame)
{
    auto* matrix = new ModMatrix(frame);
    addSlots(matrix);
    return matrix;
}

// ---- the page ----

View* makeLfoGroup(const ViewRect& frame)
{
    View* lfo = new View(frame);
    addRows(lfo, kLfoRows);
    return lfo;
}

const PageRow kModRows[] = {
    {nullptr, "", pictureOf(96)},
    {make<Envelope>, "amp:adsr", rectOf(97), ampEnvelope},
    {make<Envelope>, "fil:adsr", rectOf(98), filterEnvelope},
    {make<Envelope>, "env:adsr", rectOf(99), modEnvelope},
    {makeLfoGroup, "lfo:group", rectOf(102), group},
    {makeMatrix, "matrix", rectOf(111)},
};

} // namespace

View* buildModPage()
{
    View* page = makePage(95);
    addRows(page, kModRows);
    return page;
}
