// The widgets' outward calls, filled in by the app.
#include "ui/WidgetHooks.h"

WidgetHooks widgetHooks;
