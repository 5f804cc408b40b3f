// The scale page of the tab bar: the note switches of the scale, the play-mode switches, the
// scale and root choosers and the scale lock.
#include "screens/Callbacks.h"
#include "screens/PageRows.h"
#include "screens/Pages.h"
#include "ui/PictureSwitch.h"
#include "screens/ScaleTable.h"
#include "ui/MultiBox.h"
#include "ui/ScaleEditor.h"
#include "ui/Switch.h"

#include <string>
#include <vector>

namespace {

// The twelve note switches are made at once: showMask reaches them from the first scale
// choice on, before any layout pass.
void noteSwitchesNow(View* v) { v->rebuildImage(); }

void monoPictures(View* v) { setSwitchPictures(v, "graphics/UI/ScalePage/MonoOn.png", "graphics/UI/ScalePage/MonoOff.png"); }
void phaseResetPictures(View* v)
{
    setSwitchPictures(v, "graphics/UI/ScalePage/PhaseResetOn.png", "graphics/UI/ScalePage/PhaseResetOff.png");
}
void legatoPictures(View* v) { setSwitchPictures(v, "graphics/UI/ScalePage/LegatoOn.png", "graphics/UI/ScalePage/LegatoOff.png"); }
void scaleLockPictures(View* v)
{
    setSwitchPictures(v, "graphics/UI/ScalePage/ScaleLockOn.png", "graphics/UI/ScalePage/ScaleLockOff.png");
}

// The scale names as the table holds them now, in table order (item i selects scale i).
void scaleNames(View* v)
{
    std::vector<std::string>& items = static_cast<MultiBox*>(v)->_items;
    items.clear();
    if (!mainScaleTable)
        return;
    for (const Scale& scale : mainScaleTable->scales)
        items.push_back(scale.name);
}

void rootNames(View* v)
{
    static_cast<MultiBox*>(v)->_items = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}

const PageRow kScaleRows[] = {
    {nullptr, "", pictureOf(121)},
    {make<ScaleEditor>, "scl:state", rectOf(124), noteSwitchesNow},
    {make<Switch>, "scl:mono", rectOf(125), monoPictures, monoCallback, 1.0f},
    {make<Switch>, "scl:reset", rectOf(127), phaseResetPictures, phaseResetCallback, 1.0f},
    {make<Switch>, "scl:legato", rectOf(126), legatoPictures, legatoCallback, 1.0f},
    {make<MultiBox>, "", rectOf(122), scaleNames, scaleSelectCallback},
    {make<MultiBox>, "", rectOf(123), rootNames, scaleRootCallback},
    {make<Switch>, "scl:lock", rectOf(128), scaleLockPictures, scaleLockCallback},
};

} // namespace

View* buildScalePage()
{
    View* page = makePage(120);
    addRows(page, kScaleRows);
    return page;
}
