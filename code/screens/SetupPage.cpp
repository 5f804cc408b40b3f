// The setup page, row by row.
#include "screens/SetupPage.h"

#include "dsp/EngineRates.h"
#include "gfx/Layout.h"
#include "screens/Callbacks.h"
#include "screens/CcMapping.h"
#include "screens/MidiPorts.h"
#include "screens/PageHooks.h"
#include "screens/PageRows.h"
#include "screens/Pages.h"
#include "ui/PictureSwitch.h"
#include "screens/SetupCallbacks.h"
#include "ui/AudioInfo.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/MultiBox.h"
#include "ui/Switch.h"
#include "ui/Table.h"
#include "ui/TableRandomCategories.h"
#include "util/FileSystem.h"

namespace {

const ViewColor kBlack{0.0f, 0.0f, 0.0f};
const ViewColor kLightGreen{0.0f, 0.8f, 0.0f};
const ViewColor kBoxGreen{0.0f, 0.25f, 0.0f};
const ViewColor kInfoGreen{0.0f, 0.4f, 0.0f};
const ViewColor kTabGreen{0.0f, 0.7f, 0.0f};
const ViewColor kWarningRed{1.0f, 0.4f, 0.3f};

constexpr int kMultiBoxRowHeight = 28;

// ---- picture switches: the on picture of element N, the off picture of N + 1 ----

template <int N>
void pictureSwitch(View* v)
{
    const Layout& layout = *Layout::instance();
    setSwitchPictures(v, layout.imagePath(N).c_str(), layout.imagePath(N + 1).c_str());
}

// Shows "on" while held and goes back to "off" when lifted (press sets 1, release flips).
template <int N>
void momentarySwitch(View* v)
{
    pictureSwitch<N>(v);
    static_cast<Switch*>(v)->_pressSetsOne = true;
}

// A row for a picture switch at point N; its size comes from the picture.
PageRow switchRow(const char* name, int point, RowStep pictures, ViewCallback callback, float start = kNoStart)
{
    return {make<Switch>, name, pointOf(point, 0, 0), pictures, callback, start};
}

// ---- MIDI sub-page ----


void midiLight(View* v)
{
    v->_text.assign(1, '*'); // (a one-character literal trips a false -Wrestrict in GCC 12)
    v->_fontSize = 20.0f;
    v->_textColor = kLightGreen;
}

// Why a chosen port is not open: one line per list, centred in the panel below the buttons
// under the output list (empty while the chosen ports are open). The typeface's smallest size
// is 12 points: on the small screen the two lines fill the strip between the buttons and the
// panel's lower edge, a little closer than the type's full height (the first line's descenders
// and the second's capitals rarely meet).
template <int Line>
void portStatusText(View* v)
{
    placePortStatusLine(v, Line);
}

void choiceBox(View* v, std::vector<std::string> items)
{
    auto* box = static_cast<MultiBox*>(v);
    box->_items = std::move(items);
    box->_rowHeight = kMultiBoxRowHeight;
    box->_backgroundColor = kBoxGreen;
}

std::vector<std::string> numbered(int first, int last)
{
    std::vector<std::string> items;
    for (int i = first; i <= last; ++i)
        items.push_back(std::to_string(i));
    return items;
}

void channelOutBox(View* v) { choiceBox(v, numbered(1, 16)); }
void channelInBox(View* v)
{
    std::vector<std::string> items{"Omni"};
    for (std::string& n : numbered(1, 16))
        items.push_back(std::move(n));
    items.push_back("MPE");
    choiceBox(v, std::move(items));
}
void bendBox(View* v) { choiceBox(v, {"Off", "2", "3", "4", "5", "7", "12", "24", "48", "96"}); }

// ---- presets sub-page ----

View* makeRandomCategories(const ViewRect& frame)
{
    const std::string folder = mainFileSystem ? mainFileSystem->documentsPath("categories") : std::string();
    return new TableRandomCategories(frame, folder);
}

void categoryList(View* v)
{
    auto* t = static_cast<Table*>(v);
    t->_scroll.visibleRows = Layout::instance()->deviceClass() == 0 ? 14 : 6;
    t->setAlpha(1.0f);
}

// ---- configuration sub-page ----

void beepSwitch(View* v)
{
    pictureSwitch<206>(v);
    v->storeValue(1.0f); // stored: the callback does not run at start-up
}
void sampleRateBox(View* v) { choiceBox(v, {"44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz"}); }
void bufferSizeBox(View* v) { choiceBox(v, {"128", "256", "512", "1024"}); }

// The row of `table` holding `wanted`, else `fallback`.
int rowOf(int (*table)(int), int wanted, int fallback)
{
    for (int i = 0; i < 4; ++i)
        if (table(i) == wanted)
            return i;
    return fallback;
}
// The two boxes start on what the audio session is to be asked for: 44100 Hz and 256 frames,
// unless the command line asked for another rate or size, which the callbacks then keep.
void requestedRate(View* v) { v->setValue(float(rowOf(sampleRateForIndex, preferredSampleRate, 0))); }
void requestedBufferSize(View* v) { v->setValue(float(rowOf(bufferSizeForIndex, preferredBufferSize, 1))); }
void smallInfoText(View* v)
{
    v->_fontSize = 12.0f;
    v->_textColor = kInfoGreen;
}
void versionText(View* v)
{
    smallInfoText(v);
    v->_text = pageHooks.versionText ? pageHooks.versionText() : std::string();
}

// ---- the page ----

View* makeSubPage(int rectId, float alpha)
{
    View* page = makePage(rectId);
    page->setAlpha(alpha);
    return page;
}

void addMidiRows(View* page)
{
    static const PageRow rows[] = {
        {nullptr, "", pictureOf(168)},
        switchRow("", 169, momentarySwitch<169>, bluetoothMidiCallback),
        switchRow("", 171, momentarySwitch<171>, refreshPortsCallback),
        {make<Table>, "midi:in", rectOf(187), setUpPortList, midiInCallback},
        {make<Label>, "lab:in", rectOf(189), midiLight},
        {make<Table>, "midi:out", rectOf(190), setUpPortList, midiOutCallback},
        switchRow("", 181, pictureSwitch<181>, mapCcsCallback),
        switchRow("setup:load", 173, pictureSwitch<173>, bendFromPresetCallback),
        switchRow("", 183, momentarySwitch<183>, mappingChooserCallback),
        {make<Label>, "lab:out", rectOf(192), midiLight},
        switchRow("", 185, momentarySwitch<185>, panicCallback),
        {make<MultiBox>, "chanOut", rectOf(191), channelOutBox, midiChannelOutCallback},
        {make<MultiBox>, "chanIn", rectOf(188), channelInBox, midiChannelInCallback},
        {make<MultiBox>, "setup:bend", rectOf(193), bendBox, bendRangeCallback},
        switchRow("setup:chan", 175, pictureSwitch<175>, sendChannelPressureCallback),
        switchRow("setup:poly", 177, pictureSwitch<177>, sendPolyPressureCallback),
        switchRow("setup:vel", 179, pictureSwitch<179>, sendVelocityCallback, 1.0f),
        {make<Label>, kMidiInStatusName, frameOf(0, 0, 0, 0), portStatusText<0>},
        {make<Label>, kMidiOutStatusName, frameOf(0, 0, 0, 0), portStatusText<1>},
    };
    keepListRowsTouchable(addRows(page, rows));
}

void addPresetRows(View* page)
{
    static const PageRow rows[] = {
        {nullptr, "", pictureOf(195)},
        switchRow("", 196, momentarySwitch<196>, newPresetCallback),
        switchRow("", 198, momentarySwitch<198>, deletePresetCallback),
        switchRow("", 200, momentarySwitch<200>, randomPresetCallback),
        {makeRandomCategories, "prst:rndlist", rectOf(202), categoryList},
    };
    keepListRowsTouchable(addRows(page, rows));
}

void addConfigurationRows(View* page)
{
    static const PageRow rows[] = {
        {nullptr, "", pictureOf(203)},
        switchRow("setup:bg", 204, pictureSwitch<204>, backgroundAudioCallback),
        switchRow("setup:beep", 206, beepSwitch, beepCallback),
        {make<MultiBox>, "audio:samplerate", rectOf(212), sampleRateBox, sampleRateCallback, kNoStart, requestedRate},
        {make<AudioInfo>, "audio:info", rectOf(214), smallInfoText},
        switchRow("setup:strips", 208, pictureSwitch<208>, toggleModStrips),
        switchRow("setup:scope", 210, pictureSwitch<210>, scopeCallback),
        {make<MultiBox>, "audio:buffersize", rectOf(213), bufferSizeBox, bufferSizeCallback, kNoStart, requestedBufferSize},
        {make<Label>, "version", rectOf(215), versionText},
    };
    addRows(page, rows);
}

void addManualRows(View* page)
{
    static const PageRow rows[] = {
        {nullptr, "", pictureOf(216)},
        switchRow("", 217, momentarySwitch<217>, viewManualCallback),
    };
    addRows(page, rows);
}

void hiddenTabButton(View* v)
{
    v->_backgroundColor = kTabGreen;
    v->_textColor = kBlack;
    v->_text.clear();
    v->_drawSelf = false; // a touch area over the tab drawn in the page picture
}

} // namespace

void setUpPortList(View* v)
{
    auto* t = static_cast<Table*>(v);
    t->_backgroundColor = kBlack;
    t->setAlpha(1.0f);
    t->_scroll.visibleRows = Layout::instance()->deviceClass() == 0 ? 6 : 4;
}

void placePortStatusLine(View* v, int line)
{
    const bool large = Layout::instance()->deviceClass() == 0;
    const ViewRect inside = midiPanelInside();
    const float y = large ? 494.0f + 16.0f * float(line) : 346.0f + 10.0f * float(line);
    v->_frame = ViewRect{inside.x + inside.w / 2.0f, y, 0.0f, 0.0f};
    v->_clipFrame = v->_homeFrame = v->_frame;
    v->_fontSize = 12.0f;
    v->_textColor = kWarningRed;
    v->_touchEnabled = false;
}

ViewRect midiPanelInside()
{
    // Where the page picture (tools/artwork) draws the sub-page's dark bed, less its rounded
    // corners' and lower lip's reach.
    const Layout* layout = Layout::instance();
    if (!layout)
        return {};
    return layout->deviceClass() == 0 ? ViewRect{2.0f, 6.0f, 629.0f, 519.0f} : ViewRect{2.0f, 6.0f, 442.0f, 358.0f};
}

float portMessageRoom()
{
    constexpr float kMargin = 8.0f; // clear of the bed's rounded corners
    const ViewRect inside = midiPanelInside();
    return inside.w > 0.0f ? inside.w - 2.0f * kMargin : 0.0f;
}

float setupTabPitch() { return Layout::instance()->deviceClass() == 1 ? 92.0f : 137.0f; }

ViewRect setupTabFrame(int k)
{
    ViewRect frame = placeFrame(rectOf(163));
    frame.y += float(k) * setupTabPitch();
    return frame;
}

View* buildSetupPage()
{
    View* page = makePage(162);
    void (*const addSubPage[kSetupSubPages])(View*) = {addMidiRows, addPresetRows, addConfigurationRows,
                                                           addManualRows};
    const int subPageRects[kSetupSubPages] = {164, 165, 166, 167};
    for (int k = 0; k < kSetupSubPages; ++k) {
        View* subPage = makeSubPage(subPageRects[k], k == 0 ? 1.0f : 0.0f);
        addSubPage[k](subPage);
        page->addChild(subPage);
        setupSubPages[k] = subPage;
    }
    for (int k = 0; k < kSetupSubPages; ++k) {
        const ViewRect frame = setupTabFrame(k);
        setupTabButtons[k] = makeRow(
            {make<SimpleButton>, "", frameOf(frame.x, frame.y, frame.w, frame.h), hiddenTabButton, setupTabCallback},
            page);
    }
    return page;
}
