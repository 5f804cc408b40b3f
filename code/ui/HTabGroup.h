// HTabGroup: the horizontal tab bar of the synth screen and its six pages ("xypad", "tables",
// "envmod", "kbscale", "4track", "setup"). The bar is cut into seven equal slots; the seventh
// is inert.
//
// Touches (main thread):
//   begin on a tab  | that tab's lit bar shows (the page does not change yet)
//   end             | the configuration is saved, a modal popup hides, and the tab under the
//                   |   release point becomes current (below the bar: the current tab stays)
#pragma once

#include "ui/View.h"

#include <string>

class HTabGroup : public View {
public:
    static constexpr int kTabs = 6;
    static constexpr int kSlots = 7;
    static const char* const kTabNames[kTabs];

    explicit HTabGroup(const ViewRect& frame);
    ~HTabGroup() override;

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    void load() override;

    int currentTab() const { return _currentTab; }
    int pressedTab() const { return _pressedTab; }
    float band() const { return _edgeZone + 3.0f * _margin; }
    // The slot 0..6 under local x.
    int slotAt(float x) const;
    // The bar picture shown when no tab is held (null before load).
    const Image* shownBar() const { return _shown; }
    const Image* barPicture(int tab) const { return _bars[tab]; }

    // Outward calls, replaceable for tests: the configuration save and the usage log. The app
    // installs them (installAppHooks); null does nothing.
    static void (*saveConfiguration)();
    static void (*logTabView)(const std::string& name);

private:
    int _pressedTab = -1;
    Image* _bars[kTabs] = {};  // owned
    Image* _shown = nullptr;
    float _margin = 2.0f;
    float _edgeZone = 24.0f;
    int _currentTab = 0;
    bool _picturesLoaded = false;
};
