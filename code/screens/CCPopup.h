// CCPopup: the shared dialog through which CC mapping files are saved and loaded: a full-screen
// backdrop with a green panel holding a list of mapping names, CANCEL, SAVE and LOAD, and a
// title. The main page's builder makes it once (addCcPopup) and the mapping chooser
// (CcMapping.h) fills and shows it. Main thread.
#pragma once

#include "ui/View.h"

class Label;
class SimpleButton;
class Table;

class CCPopup : public View {
public:
    static constexpr int kPanelRect = 161;
    static constexpr int kVisibleRows = 15;

    // frame: the whole screen. Background black, alpha 1 (the builder hides it).
    explicit CCPopup(const ViewRect& frame);

    // Parts, in the order of the dialog's data.
    Label* _title = nullptr;
    Table* _list = nullptr;
    SimpleButton* _load = nullptr;
    SimpleButton* _save = nullptr;
    SimpleButton* _cancel = nullptr;
    View* _panel = nullptr;
};

// The shared chooser, set by addCcPopup (null until then).
extern CCPopup* sharedCcPopup;

// For the main page's builder: makes the shared chooser at frame (the whole screen), hidden,
// adds it to parent and returns it.
CCPopup* addCcPopup(View* parent, const ViewRect& frame);
