// The timbre page of the tab bar.
#include "screens/PageRows.h"
#include "screens/Pages.h"

View* buildTimbrePage()
{
    return makePage(92);
}
