// Page rows: making a widget from its row.
#include "screens/PageRows.h"

#include "gfx/Layout.h"
#include "screens/ParamCallback.h"
#include "ui/Table.h"
#include "ui/TableWithCategories.h"

// Rect and RectPicture take the layout rect's frame. Point takes the layout point's position with
// frame's w and h, so pointOf(12, 40, 20) gives point 12's x, y with size 40×20. Picture and
// PictureAt give an origin with size 0. Frame returns frame as stored.
ViewRect placeFrame(const RowPlace& place)
{
    const Layout& layout = *Layout::instance();
    switch (place.kind) {
    case RowPlace::Kind::Rect:
    case RowPlace::Kind::RectPicture: {
        const LayoutRect r = layout.rect(place.id);
        return {r.x, r.y, r.width, r.height};
    }
    case RowPlace::Kind::Point: {
        const Point p = layout.point(place.id);
        return {p.x, p.y, place.frame.w, place.frame.h};
    }
    case RowPlace::Kind::Picture: {
        const Point p = layout.point(place.id);
        return {p.x, p.y, 0, 0};
    }
    case RowPlace::Kind::PictureAt:
        return {place.frame.x, place.frame.y, 0, 0};
    case RowPlace::Kind::Frame:
        break;
    }
    return place.frame;
}

View* makePictureView(Point origin, const std::string& path)
{
    View* view = new View(ViewRect{origin.x, origin.y, 0, 0});
    view->_imagePath = path;
    view->rebuildImage(); // takes the picture's size and clears the needs-layout flag
    view->_touchEnabled = false;
    return view;
}

// The steps run in a fixed order: settings, parameter binding, callback, start value, after step,
// then attach. Because the callback is in place before setValue, the start value reaches the
// callback. Picture kinds ignore row.make.
View* makeRow(const PageRow& row, View* parent)
{
    const ViewRect frame = placeFrame(row.place);
    View* view = nullptr;
    switch (row.place.kind) {
    case RowPlace::Kind::Picture:
        view = makePictureView({frame.x, frame.y}, Layout::instance()->imagePath(row.place.id));
        break;
    case RowPlace::Kind::PictureAt:
        view = makePictureView({frame.x, frame.y}, row.place.path);
        break;
    default:
        view = row.make(frame);
        // Only the image path is set here; the view keeps the frame from the layout rect.
        if (row.place.kind == RowPlace::Kind::RectPicture)
            view->_imagePath = Layout::instance()->imagePath(row.place.id);
        break;
    }
    view->_name = row.name;
    if (row.settings)
        row.settings(view);
    // Binding happens only when the callback is paramCallback itself, and before it is attached.
    if (row.callback == paramCallback)
        bindParamView(view);
    view->_callback = row.callback;
    if (!std::isnan(row.start))
        view->setValue(row.start);
    if (row.after)
        row.after(view);
    if (parent)
        parent->addChild(view);
    return view;
}

// Only siblings added before the list are changed. Example: a list at y 100 and an overlapping
// sibling at y 80 with height 50 get a touch height of 20, ending at y 100. A sibling starting at
// or below the list's top, or ending at or above it, keeps its frame.
void keepListRowsTouchable(View* list)
{
    View* parent = list ? list->parent() : nullptr;
    if (!parent)
        return;
    const ViewRect& l = list->_frame;
    for (View* sibling : parent->_children) {
        if (sibling == list)
            break; // later siblings are asked after the list
        // When the sibling already uses a home frame, that frame is measured and shortened, not
        // the drawn frame.
        ViewRect& touch = sibling->_useHomeFrame ? sibling->_homeFrame : sibling->_frame;
        const bool across = touch.x < l.x + l.w && l.x < touch.x + touch.w;
        const bool reachesDown = touch.y < l.y && touch.y + touch.h > l.y;
        if (!sibling->_touchEnabled || !across || !reachesDown)
            continue;
        sibling->_homeFrame = touch;
        sibling->_homeFrame.h = l.y - touch.y;
        sibling->_useHomeFrame = true;
    }
}

// Views that are neither a Table nor a TableWithCategories are passed over.
void keepListRowsTouchable(const std::vector<View*>& views)
{
    for (View* view : views)
        if (dynamic_cast<Table*>(view) || dynamic_cast<TableWithCategories*>(view))
            keepListRowsTouchable(view);
}

// The returned vector matches rows one to one, in order.
std::vector<View*> addRows(View* parent, std::span<const PageRow> rows)
{
    std::vector<View*> views;
    views.reserve(rows.size());
    for (const PageRow& row : rows)
        views.push_back(makeRow(row, parent));
    return views;
}
