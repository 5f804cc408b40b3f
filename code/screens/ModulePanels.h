// The six module panels of the module tab groups: FILTER, DELAY, AMP, RECORD, ORBIT and PATH.
// Each builder returns a new panel view (its rect, its picture, its title as text) holding its
// controls, with the label pictures naming its neighbours in the tab group on this screen.
// Main thread, once per panel, while the pages are built.
#pragma once

class View;
class Toggle;

View* buildFilterPanel();
View* buildDelayPanel();
View* buildAmpPanel();
View* buildRecordPanel();
View* buildOrbitPanel();
View* buildPathPanel();

// The RECORD panel's three toggles, for the phrase recorder (null before the panel is built).
struct RecorderToggles {
    Toggle* play = nullptr;
    Toggle* record = nullptr;
    Toggle* overdub = nullptr;
};
extern RecorderToggles recorderToggles;

// The module tab groups ("mod:left", "mod:right" and on the large screen "mod:bottom"), each
// with its panels, appended to parent in order. No group on an unknown screen.
void addModuleTabGroups(View* parent);
