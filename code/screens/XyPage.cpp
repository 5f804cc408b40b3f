// The XY pad page of the tab bar.
#include "screens/PageRows.h"
#include "screens/Pages.h"

View* buildXyPadPage()
{
    return makePage(27);
}
