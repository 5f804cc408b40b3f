// View: the base of every element of the interface, one retained tree under the root Window.
//
// A view has a name (its key for the engine, the patch files and the CC mapping), a frame relative to
// its parent, a value, an alpha that is also its visibility, an optional callback fired when its value
// changes, and a picture (`Image`) built lazily by the layout pass and drawn by the default `draw`.
// Once per frame the window runs `doLayout` (rebuilding at most five flagged pictures after start-up)
// and `drawTree` (queueing into the drawing context's deferred lists). Touches and keys arrive through
// the window (Window.h).
//
// Threads: everything here runs on the main thread, except the value and the alpha, which the engine
// reads (and incoming MIDI writes) from the audio thread; both are relaxed atomics.
//
// Ownership: the children list owns nothing; a view owns its image. Views are never deleted by each
// other: a view taken out of the interface is detached, and only AutoRelease::sweep deletes.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "gfx/Point.h"
#include "ui/AutoRelease.h"

class Image;
class View;

struct ViewRect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

struct ViewColor {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// What the platform tells about a touch beyond its position; carried by every touch command.
struct TouchInfo {
    float pressure = 0.0f;
    float inclination = 0.0f; // the pen's altitude angle as the platform gives it
    bool stylus = false;
};

// Called with "" after a value change or a release. Plain functions (the parameter callbacks).
using ViewCallback = void (*)(View* view, const std::string& arg);

// Views below this alpha are neither drawn nor touched, nor are their descendants.
inline constexpr float kMinVisibleAlpha = 1.0f / 255.0f;

// Key codes of View::keyPressed besides characters: a key of 0 or more is a character, its
// Unicode code point.
enum KeyCode : int {
    kKeyBackspace = -1,
    kKeyDeleteForward = -2,
    kKeyCursorLeft = -6,
    kKeyCursorRight = -7,
};

// The UTF-8 bytes a key types: those of its character, for a key that is a code point other
// than a control character (C0, DEL, C1); empty for editing keys and everything else.
std::string typedText(int key);

class View : public AutoRelease {
public:
    // Every field at its default, frame = clip frame = home frame = frame; registered with AutoRelease.
    explicit View(const ViewRect& frame, float alpha = 1.0f);
    // Frees the image and the children list's links; the children themselves are not destroyed.
    ~View() override;

    // ---- virtual operations (base behaviour in the comments) ----
    // Stores the value, then calls the callback (if any) with "".
    virtual void setValue(const float& value);
    // 0 <= x <= w and 0 <= y <= h (edges inclusive), w and h from the home frame when
    // _useHomeFrame is set.
    virtual bool hitTest(Point local);
    // Asked of a popup or list to close itself. Nothing by default.
    virtual void close();
    virtual void onTouchBegin(int slot, double time, Point local, const TouchInfo& info,
                              unsigned tapCount);
    virtual void onTouchMove(int slot, double time, Point local, const TouchInfo& info);
    virtual void onTouchEnd(int slot, double time, Point local, const TouchInfo& info);
    // Told once a touch began on this view or on a view below it (taker: the view that took
    // it), after the taker's own onTouchBegin. Nothing by default.
    virtual void onTouchWithin(View* taker);
    // Queues the image (if any) at (0, 0) scaled to the view's size.
    virtual void draw(double frameTime);
    // Repaints the image (if any): a rounded rectangle in the background colour. Widgets override it
    // to paint their pictures and build their children.
    virtual void load();
    // Text editing of views with _editableText (Window.cpp has the rules). True when handled.
    virtual bool keyPressed(int key);

    // ---- tree ----
    // Appends child (parent set to this view); returns it.
    View* addChild(View* child);
    // False (and no change) when the view has no parent or is not in its parent's list.
    bool removeFromParent();
    // Takes the whole subtree apart, deepest first; nothing is deleted.
    void detachChildren();
    void detachFromTree();
    // First view named name in start's subtree (start = null: this view): each child's subtree in list
    // order, then start itself. Callers go through Window::findView, which caches.
    View* findByName(const std::string& name, View* start = nullptr);

    // ---- layout and drawing ----
    // Makes the image (from _imagePath, taking the picture's size, or a blank canvas of the view's size)
    // and repaints it with load() unless it came from a picture file.
    void rebuildImage();
    // Frees the image (or gives a shared picture back) and clears _image.
    void dropImage();
    // Recursive layout pass; see the budget in View.cpp.
    void doLayout();
    void drawTree(double frameTime);
    // MIDI-learn label: the CC number (or "--" when unassigned) and an outline.
    void drawCcLabel();

    // ---- text editing helpers of keyPressed ----
    void deleteBackward();
    void deleteForward();
    // Inserts text (whole UTF-8 characters) at the cursor; the cursor moves past it.
    void insertText(const std::string& text);

    // ---- value and alpha (cross-thread: relaxed atomics) ----
    float value() const { return _value.load(std::memory_order_relaxed); }
    // A plain field write: no callback.
    void storeValue(float value) { _value.store(value, std::memory_order_relaxed); }
    // For the engine binding, which reads the value from the audio thread.
    const std::atomic<float>* valuePointer() const { return &_value; }
    float alpha() const { return _alpha.load(std::memory_order_relaxed); }
    void setAlpha(float alpha) { _alpha.store(alpha, std::memory_order_relaxed); }
    bool isVisible() const { return alpha() >= kMinVisibleAlpha; }

    const std::string& name() const { return _name; }
    View* parent() const { return _parent; }
    // The view's own x, y plus every ancestor's (frames, not home frames).
    Point absoluteOrigin() const;

    // ---- fields, in the order of the data model ----
    View* _parent = nullptr;
    std::vector<View*> _children;
    Image* _image = nullptr; // owned
    std::string _name;
    ViewRect _frame;
    ViewRect _clipFrame; // in the parent's coordinates; used with _clipChildren
    ViewRect _spare;     // free for subclasses (the four-track clip keeps its resting frame here)
    ViewRect _homeFrame; // used for hit testing while _useHomeFrame is set
    bool _touchClippedByParent = false;

private:
    std::atomic<float> _value{0.0f};

public:
    bool _touchEnabled = true; // cleared: neither this view nor a descendant takes touches
    bool _clipChildren = false;

private:
    std::atomic<float> _alpha;

public:
    ViewColor _color{0.7f, 0.7f, 0.7f}; // stored by builders, read by no drawing
    ViewColor _backgroundColor{0.175f, 0.175f, 0.175f};
    float _cornerRadius = 4.0f;
    std::string _text;
    ViewColor _textColor{0.0f, 0.0f, 0.0f};
    float _fontSize = 15.0f; // truncated to whole pixels by the text-drawing widgets
    Image* _extraImages[2] = {nullptr, nullptr}; // not owned; drawn by the tab groups
    Point _extraImageOffsets[2];
    bool _multiTouch = false;
    bool _drawSelf = true;
    bool _editableText = false;
    bool _skipInTreePass = false; // set by Window::render on the modal popup
    int _modal = 0;               // 1 while the window's modal popup
    bool _onTop = false;          // drawn by the window after the whole tree
    ViewRect _onTopClip;          // screen coordinates; used when w or h is not zero
    bool _useHomeFrame = false;
    bool _overlay = false;        // set while one of the window's overlays
    float _contentOffsetY = 0.0f; // shifts the view's drawing and children, not touches
    float _contentOffsetX = 0.0f;
    ViewCallback _callback = nullptr;
    int _textCursor = -1; // insertion index; -1 = end of the text
    bool _touched = false;
    bool _focused = false;
    bool _needsLayout = true;
    std::string _imagePath; // "graphics/....png"; when set the image is that picture

private:
    bool _imageIsPicture = false; // _image came from _imagePath: load() never paints it
    bool _imageShared = false;    // _image is on a texture of viewPictureCache() (the default load())
    bool _sharedPicturePainted = false; // draw() has had the cache paint it (on the first draw)
};
