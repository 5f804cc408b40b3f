// The scale page of the tab bar.
#include "screens/PageRows.h"
#include "screens/Pages.h"

View* buildScalePage()
{
    return makePage(120);
}
