// buildAllPages: the whole synth interface, in drawing and touch order.
#include "screens/Pages.h"

#include "gfx/Layout.h"
#include "screens/PageRows.h"
#include "screens/ParamCallback.h"
#include "ui/HTabGroup.h"
#include "ui/Window.h"

View* makePage(int rectId)
{
    View* page = new View(placeFrame(rectOf(rectId)));
    page->_drawSelf = false;
    return page;
}

namespace {

// The tab bar's six pages; the tab index is the child index. The four-track and setup pages
// keep their places as empty pages until they are built.
View* buildTabBar()
{
    View* bar = new HTabGroup(placeFrame(rectOf(8)));
    bar->addChild(buildXyPadPage());
    bar->addChild(buildTimbrePage());
    bar->addChild(buildModPage());
    bar->addChild(buildScalePage());
    bar->addChild(makePage(131)); // buildFourTrackPage: comes with the four-track
    bar->addChild(makePage(162)); // buildSetupPage: comes with the setup page
    return bar;
}

} // namespace

void buildAllPages()
{
    clearParamBindings();
    Window& window = *mainWindow;
    window.addChild(buildTabBar());
}
