// The pages' outward calls, filled in by the app.
#include "screens/PageHooks.h"

PageHooks pageHooks;
