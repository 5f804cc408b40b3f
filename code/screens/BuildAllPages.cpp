// buildAllPages: the whole synth interface, in drawing and touch order.
#include "screens/Pages.h"

#include "gfx/Layout.h"
#include "screens/Callbacks.h"
#include "screens/MainPage.h"
#include "screens/PageRows.h"
#include "screens/ParamCallback.h"
#include "ui/ScaleSlider.h"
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
    // refreshPresetLists, loadPreset("Default") and selectByText("Default") on "pad:presets":
    // come with the preset files. Until then the start values above are the patch and
    // "pad:name" shows "default".
}
