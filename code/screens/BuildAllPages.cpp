// buildAllPages: the whole synth interface, in drawing and touch order.
#include "screens/Pages.h"

#include "gfx/Layout.h"
#include "patches/PresetBrowser.h"
#include "screens/Callbacks.h"
#include "screens/MainPage.h"
#include "screens/MidiPorts.h"
#include "screens/PageRows.h"
#include "screens/ParamCallback.h"
#include "ui/SaveButton.h"
#include "ui/ScaleSlider.h"
#include "ui/Table.h"
#include "ui/TableWithCategories.h"
#include "dsp/Synth.h"
#include "ui/Window.h"

View* makePage(int rectId)
{
    View* page = new View(placeFrame(rectOf(rectId)));
    page->_drawSelf = false;
    return page;
}

void buildAllPages()
{
    clearParamBindings();
    pageWidgets = {};
    Window& window = *mainWindow;
    window._imagePath = Layout::instance()->imagePath(0); // the background
    window._needsLayout = true;
    addMainPage(&window);
    resolvePageWidgets();
    // Closing steps.
    if (pageWidgets.keyboard)
        pageWidgets.keyboard->resetKeyRange();
    // The setup page's port lists: "Off" and the ports, now that the window finds them.
    refreshMidiPorts();
    // The preset "Default" loads its timbres, whose categories the timbre list knows.
    if (auto* timbres = dynamic_cast<TableWithCategories*>(window.findView("pad:tab")); timbres && mainSynth)
        mainSynth->setTimbreFinder(timbres);
    SaveButton::askSavePresetAs = askSavePresetAs;
    refreshPresetLists();
    // Its row is selected only when it loaded: a refused file leaves the init patch, no row.
    if (loadStartPreset("Default"))
        if (auto* presets = dynamic_cast<Table*>(window.findView("pad:presets")))
            presets->selectByText("Default");
}
