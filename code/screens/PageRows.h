// Page rows: the table form in which every page builder lists its widgets.
//
// One row is one widget: how it is made, its name, its place on the screen (a layout element
// id, resolved on the current screen), the settings made before its callback is attached, the
// callback, the start value given through View::setValue once the callback is in place (so the
// engine follows it at once), and the settings made after the start value. A builder is a list
// of rows read top to bottom; the order is the drawing and touch order.
//
//     const PageRow rows[] = {
//         {make<UniPolarKnob>, "fil:cutoff", rectOf(55), nullptr, paramCallback, 0.1f},
//     };
//     addRows(panel, rows);
//
// Main thread, at start-up. A row whose callback is paramCallback has its engine parameter
// resolved when the widget is made (ParamCallback.h).
#pragma once

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "ui/View.h"

// Where a row's view goes.
struct RowPlace {
    enum class Kind {
        Rect,         // the frame of layout rect `id`
        RectPicture,  // the frame of rect `id`, showing the picture of element `id`
        Point,        // layout point `id` with the size in `frame` (w, h)
        Picture,      // a picture view at point `id` showing the picture of element `id`
        PictureAt,    // a picture view at (frame.x, frame.y) showing `path`
        Frame,        // `frame` as it stands
    };
    Kind kind = Kind::Frame;
    int id = -1;
    ViewRect frame;
    const char* path = nullptr;
};

inline RowPlace rectOf(int id) { return {RowPlace::Kind::Rect, id, {}, nullptr}; }
inline RowPlace rectPictureOf(int id) { return {RowPlace::Kind::RectPicture, id, {}, nullptr}; }
inline RowPlace pointOf(int id, float w, float h) { return {RowPlace::Kind::Point, id, {0, 0, w, h}, nullptr}; }
inline RowPlace pictureOf(int id) { return {RowPlace::Kind::Picture, id, {}, nullptr}; }
inline RowPlace pictureAt(float x, float y, const char* path) { return {RowPlace::Kind::PictureAt, -1, {x, y, 0, 0}, path}; }
inline RowPlace frameOf(float x, float y, float w, float h) { return {RowPlace::Kind::Frame, -1, {x, y, w, h}, nullptr}; }

// The frame a place gives on the current screen (a picture place: its origin with size 0; the
// picture gives the size when the view is made).
ViewRect placeFrame(const RowPlace& place);

using ViewMaker = View* (*)(const ViewRect& frame);
using RowStep = void (*)(View* view);

template <class T>
View* make(const ViewRect& frame)
{
    return new T(frame);
}

// No start value: the widget keeps the one its constructor gives.
inline constexpr float kNoStart = NAN;

struct PageRow {
    ViewMaker make = nullptr;
    const char* name = "";
    RowPlace place;
    RowStep settings = nullptr; // before the callback is attached
    ViewCallback callback = nullptr;
    float start = kNoStart;     // through setValue, after the callback
    RowStep after = nullptr;    // after the start value
};

// Makes the row's widget and appends it to parent (when not null); returns it.
View* makeRow(const PageRow& row, View* parent);
// Every row in order; the views in the rows' order.
std::vector<View*> addRows(View* parent, std::span<const PageRow> rows);

// A list answers a tap anywhere on its rows. The window asks earlier siblings first, so where
// one of them (a button whose picture reaches down onto the list) begins above the list and
// overlaps its top, that sibling's touch area (its home frame) is made to end where the list
// begins; its picture is drawn as before. Call after the list's siblings are added.
void keepListRowsTouchable(View* list);
// The same for every list (Table, TableWithCategories) among views.
void keepListRowsTouchable(const std::vector<View*>& views);

// A plain view showing a picture loaded at once: framed at origin with the picture's own size,
// never repainted by the layout pass, touch off.
View* makePictureView(Point origin, const std::string& path);
