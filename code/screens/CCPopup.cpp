// The CC mapping chooser's dialog.
#include "screens/CCPopup.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Popup.h"
#include "ui/Table.h"

// Each addCcPopup call replaces this with the newest popup.
CCPopup* sharedCcPopup = nullptr;

CCPopup::CCPopup(const ViewRect& frame)
    : View(frame, 1.0f)
{
    _backgroundColor = {0.0f, 0.0f, 0.0f};
    // The list, buttons and title are added to the panel, not to the backdrop.
    _panel = addPopupPanel(this, kPanelRect);

    _list = new Table(ViewRect{14, 48, 336, 243});
    _list->_backgroundColor = {0.0f, 0.0f, 0.0f};
    // The list shows fifteen rows of mapping names at once.
    _list->_scroll.visibleRows = kVisibleRows;
    _panel->addChild(_list);

    _cancel = addPopupButton(_panel, ViewRect{13, 307, 101, 40}, "CANCEL");
    _save = addPopupButton(_panel, ViewRect{130, 307, 101, 40}, "SAVE");
    _load = addPopupButton(_panel, ViewRect{249, 307, 101, 40}, "LOAD");
    _title = addPopupTitle(_panel, ViewRect{180, 25, 216, 44}, "Save/Load Mapping?");
}

CCPopup* addCcPopup(View* parent, const ViewRect& frame)
{
    auto* popup = new CCPopup(frame);
    // The popup is created fully transparent and stays that way until the chooser shows it.
    popup->setAlpha(0.0f);
    sharedCcPopup = popup;
    // With a null parent the popup is still shared but attached to no view.
    if (parent)
        parent->addChild(popup);
    return popup;
}
