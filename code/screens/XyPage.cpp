// The XY pad page of the tab bar: the pad's backdrop and the pad itself.
#include "screens/PageRows.h"
#include "screens/Pages.h"
#include "ui/XYPad.h"

namespace {

// The origin starts at the centre of the bottom edge. The pad's own setter fires no callback
// and sends no CC.
void originAtBottomCentre(View* v) { static_cast<XYPad*>(v)->setValue(0.5f, 1.0f); }

const PageRow kXyRows[] = {
    {nullptr, "pad:bg", pictureOf(28)},
    {make<XYPad>, "pad:xy", rectOf(29), nullptr, nullptr, kNoStart, originAtBottomCentre},
};

} // namespace

View* buildXyPadPage()
{
    View* page = makePage(27);
    addRows(page, kXyRows);
    return page;
}
