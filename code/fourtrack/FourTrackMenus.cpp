// The four-track's menus and their callbacks.
#include "fourtrack/FourTrackMenus.h"

#include "fourtrack/Clip.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/Track.h"
#include "gfx/Layout.h"
#include "ui/Popup.h"
#include "ui/VSlider.h"

#include <algorithm>

// Set by addFourTrackMenus; openClipMenu and openProjectMenu return early while the menu they need
// is null.
FourTrackMenus fourTrackMenus;

namespace {
// Every menu gets 30-unit rows, and its callback reads the chosen item's index from the menu's
// value(), as the clip, project and track handlers expect.
Popup* makeMenu(const ViewRect& frame, std::vector<std::string> items, ViewCallback callback)
{
    auto* menu = new Popup(frame);
    menu->_rowHeight = 30;
    menu->_items = std::move(items);
    menu->_callback = callback;
    return menu;
}

// Opens a menu as a touch on it would, then puts it where its owner wants it.
void openAt(Popup* menu, float x, float y)
{
    // The touch is skipped when the menu is already open, so a second open only moves it.
    if (!menu->_open)
        menu->onTouchBegin(0, 0.0, Point{0.0f, 0.0f}, TouchInfo{}, 0);
    // The frame is set after the touch, so it overrides wherever opening left the menu.
    menu->_frame.x = x;
    menu->_frame.y = y;
}

// The project menu's two mode items show the mode in force.
void showProjectModes(Popup* menu)
{
    // Items 7 and 8 are written below, so a shorter list is left as it is rather than indexed past
    // its end.
    if (!mainFourTrack || menu->_items.size() < 9)
        return;
    menu->_items[7] = mainFourTrack->recordSourceText();
    menu->_items[8] = mainFourTrack->followSongText();
}
}  // namespace

void showSliderValue(VSlider* slider, float v)
{
    slider->storeValue(v);
    VSlider::Caret* caret = slider->caret();
    if (!caret)
        return;
    const float r = caret->_cornerRadius;
    // The caret runs from y = r (value 1) to y = r + travel (value 0). For example, with h 163 and
    // r 4, travel is 147, and the starting value 0.3 puts the caret at 4 + 147 × 0.7 = 106.9.
    const float travel = slider->_frame.h - 4.0f * r;
    // A slider no taller than four corner radii keeps its caret where it was.
    if (travel > 0.0f)
        caret->_frame.y = r + travel * (1.0f - std::clamp(v, 0.0f, 1.0f));
}

void addFourTrackMenus(FourTrack* page)
{
    // The menu starts off screen; openClipMenu moves it. Items 4 "Share" and 5 "AudioCopy" reach
    // onClipMenuItem, whose switch ignores them.
    Popup* clipMenu = makeMenu(ViewRect{-1000.0f, -1000.0f, 140.0f, 68.0f},
                               {"Cut", "Copy", "Split", "Loop", "Share", "AudioCopy"},
                               [](View* menu, const std::string&) {
                                   if (mainFourTrack)
                                       mainFourTrack->onClipMenuItem(int(menu->value()));
                               });
    auto* slider = new VSlider(ViewRect{0.0f, 8.0f, 32.0f, 163.0f});
    showSliderValue(slider, 0.3f);
    // The slider's value becomes the selected clip's hue; with no clip selected, moving it does
    // nothing.
    slider->_callback = [](View* v, const std::string&) {
        if (mainFourTrack && mainFourTrack->selectedClip)
            mainFourTrack->selectedClip->setHue(v->value());
    };
    clipMenu->addChild(slider);
    auto* strip = new View(ViewRect{3.0f, 9.0f, 0.0f, 0.0f}, 0.2f);
    strip->_imagePath = "graphics/UI/4Track/ClipColor.png";
    strip->_touchEnabled = false;
    clipMenu->addChild(strip);
    clipMenu->_name = "4trk:clipmenu";
    page->addChild(clipMenu);

    // In onProjectMenuItem, items 4 to 6 set mixTarget 1 to 3 before the render. Items 7 and 8 are
    // the mode texts that showProjectModes rewrites.
    Popup* projectMenu = makeMenu(ViewRect{-1000.0f, -1000.0f, 180.0f, 90.0f},
                                  {"Undo", "New project", "Load project", "Save project as", "Mix to SoundCloud",
                                   "Mix to AudioCopy", "Mix to AudioShare", "Record Synth", "Follow Song Off"},
                                  [](View* menu, const std::string&) {
                                      if (!mainFourTrack)
                                          return;
                                      mainFourTrack->onProjectMenuItem(int(menu->value()));
                                      // The texts are rewritten after the handler, so a toggle of
                                      // item 7 or 8 shows its new mode at once.
                                      showProjectModes(static_cast<Popup*>(menu));
                                      menu->_needsLayout = true;
                                  });
    projectMenu->_name = "4trk:projectmenu";
    page->addChild(projectMenu);

    fourTrackMenus = FourTrackMenus{clipMenu, slider, projectMenu};
}

Popup* addTrackMenu(Track* track)
{
    const LayoutRect r = layoutRect(139);
    Popup* menu = makeMenu(ViewRect{r.x, r.y, r.width, r.height},
                           {"Load Clip", "Paste Clip", "Clear Track", "AudioPaste"},
                           [](View* menu, const std::string&) {
                               // The menu is a child of its track, so its parent is the track it
                               // acts on; any other parent ignores the choice.
                               if (auto* t = dynamic_cast<Track*>(menu->_parent))
                                   t->onTrackMenuItem(int(menu->value()));
                           });
    track->addChild(menu);
    return menu;
}

void openClipMenu(Clip* clip, Point screenPoint)
{
    Popup* menu = fourTrackMenus.clipMenu;
    if (!menu || !mainFourTrack)
        return;
    const Point origin = menu->_parent ? menu->_parent->absoluteOrigin() : Point{};
    // The menu sits 40 left of and 90 above the touch, truncated to whole units, in its parent's
    // coordinates.
    openAt(menu, float(int(screenPoint.x - 40.0f)) - origin.x, float(int(screenPoint.y - 90.0f)) - origin.y);
    // The clip menu's items and the colour slider act on this selection.
    mainFourTrack->selectedClip = clip;
    if (fourTrackMenus.clipColourSlider)
        showSliderValue(fourTrackMenus.clipColourSlider, clip->hue);
}

void openProjectMenu()
{
    Popup* menu = fourTrackMenus.projectMenu;
    if (!menu)
        return;
    showProjectModes(menu);
    menu->_needsLayout = true;
    // The mode texts are refreshed before the menu opens at layout point 157.
    const Point at = layoutPoint(157);
    openAt(menu, at.x, at.y);
}
