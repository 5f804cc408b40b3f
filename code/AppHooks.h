// Connects the outward calls of the widgets (ui/WidgetHooks.h, the tab bar's hooks), the pages
// (screens/PageHooks.h), the settings file (patches/Configuration.h) and the four-track
// (fourtrack/FourTrackHooks.h) to the application interface, the shell bridge and the setup
// page's port code, and shows the platform services' messages in the app's alert.
#pragma once

// Main thread; idempotent. Run by App's constructor and by setSharedAppDelegate, so a widget,
// a page or the four-track reaches the app and the shell whenever either exists. A tab-bar hook
// already set (a test's) is kept.
void installAppHooks();
