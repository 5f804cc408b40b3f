// The modulation page of the tab bar.
#include "screens/PageRows.h"
#include "screens/Pages.h"

View* buildModPage()
{
    return makePage(95);
}
