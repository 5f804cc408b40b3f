// HTabGroup: tab choice on release, the lit bar while a tab is held.
#include "ui/HTabGroup.h"

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/Window.h"

#include <algorithm>

// Order gives tab indices 0..5, which also pick bar picture kFirstBarId + i and page child i.
const char* const HTabGroup::kTabNames[kTabs] = {"xypad", "tables", "envmod", "kbscale", "4track", "setup"};

void (*HTabGroup::saveConfiguration)() = nullptr;
void (*HTabGroup::logTabView)(const std::string& name) = nullptr;

namespace {
constexpr LayoutId kFirstBarId = 10;
constexpr LayoutId kBarPointId = 9;
} // namespace

HTabGroup::HTabGroup(const ViewRect& frame) : View(frame, 1.0f) {}

HTabGroup::~HTabGroup()
{
    for (Image* bar : _bars)
        delete bar;
}

void HTabGroup::load()
{
    // Set on each load. With _margin 2, band() = 32 + 3 * 2 = 38, the height in which touches pick
    // tabs.
    _edgeZone = 32.0f;
    // Pictures are loaded once; the bar for tab 0 shows until another tab is chosen.
    if (!_picturesLoaded) {
        _picturesLoaded = true;
        if (const Layout* layout = Layout::instance()) {
            for (int i = 0; i < kTabs; ++i)
                _bars[i] = new Image(layout->imagePath(kFirstBarId + i));
        }
        _shown = _bars[0];
        if (logTabView)
            logTabView(kTabNames[0]);
    }
    if (_image && _image->beginRender(true))
        _image->endRender();
}

int HTabGroup::slotAt(float x) const
{
    // The width is widened by 20 before being cut into 7 slots. Example: w = 680 gives 100 per
    // slot, and x = 250 gives slot 2; the result is clamped to 0..6.
    return int(std::clamp(x / (_frame.w + 20.0f) * float(kSlots), 0.0f, float(kSlots - 1)));
}

void HTabGroup::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    _pressedTab = -1;
    if (local.y < band()) {
        const int k = slotAt(local.x);
        // Slot 6 has no tab, so a touch there lights nothing.
        if (k < kTabs)
            _pressedTab = k;
    }
}

void HTabGroup::onTouchEnd(int, double, Point local, const TouchInfo&)
{
    if (saveConfiguration)
        saveConfiguration();
    _pressedTab = -1;
    // A release below the bar keeps the current tab. Slot 6 fails the range check below, which
    // also leaves the tab unchanged.
    const int chosen = local.y < band() ? slotAt(local.x) : _currentTab;
    if (mainWindow && mainWindow->modalPopup())
        mainWindow->togglePopup(mainWindow->modalPopup());
    if (chosen >= 0 && chosen < kTabs) {
        _currentTab = chosen;
        _shown = _bars[chosen];
    }
}

void HTabGroup::draw(double frameTime)
{
    View::draw(frameTime);
    if (_children.empty() || !mainGraphics)
        return;
    DrawState& state = mainGraphics->state();
    state.r = state.g = state.b = 1.0f;
    const Point barPoint = layoutPoint(kBarPointId);
    // While a tab is held, only its bar is drawn; the pages' visibility stays as it was until
    // release. The log call runs on every frame of the hold.
    if (_pressedTab >= 0) {
        if (logTabView)
            logTabView(kTabNames[_pressedTab]);
        if (_bars[_pressedTab])
            _bars[_pressedTab]->draw(barPoint);
        return;
    }
    // Only the page of the current tab stays visible.
    for (int i = 0; i < int(_children.size()); ++i)
        _children[i]->setAlpha(i == _currentTab ? 1.0f : 0.0f);
    if (_shown)
        _shown->draw(barPoint);
}
