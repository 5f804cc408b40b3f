// Command: queued input (touches and keys) posted by the application interface and executed by the
// window at the start of the next frame, on the main thread. Commands hold only plain values and are
// freed by Window::runCommands right after they run.
#pragma once

#include "ui/View.h"

class Window;

class Command {
public:
    virtual ~Command() = default;
    // Main thread, from Window::runCommands.
    virtual void execute(Window& window) = 0;
};

// Touch point in screen points, origin top-left; converted to drawing coordinates when executed.
class TouchStartCmd : public Command {
public:
    TouchStartCmd(int slot, double time, Point point, const TouchInfo& info, int tapCount)
        : _slot(slot), _time(time), _point(point), _info(info), _tapCount(tapCount) {}
    void execute(Window& window) override;

    int _slot;
    double _time; // seconds, as the platform gives it
    Point _point;
    TouchInfo _info;
    int _tapCount; // 2 or more for a double tap
};

class TouchMoveCmd : public Command {
public:
    TouchMoveCmd(int slot, double time, Point point, const TouchInfo& info)
        : _slot(slot), _time(time), _point(point), _info(info) {}
    void execute(Window& window) override;

    int _slot;
    double _time;
    Point _point;
    TouchInfo _info;
};

class TouchEndCmd : public Command {
public:
    TouchEndCmd(int slot, double time, Point point, const TouchInfo& info)
        : _slot(slot), _time(time), _point(point), _info(info) {}
    void execute(Window& window) override;

    int _slot;
    double _time;
    Point _point;
    TouchInfo _info;
};

// Goes to the view that was focused when the command was posted (null: nothing happens).
class KeyPressedCmd : public Command {
public:
    KeyPressedCmd(View* target, int key) : _target(target), _key(key) {}
    void execute(Window& window) override;

    View* _target;
    int _key; // a character's code point (0 or more) or one of the KeyCode values
};

// Return from the text field, queued behind the keys typed before it so that the prompt's
// OK sees the whole text.
class TextFieldReturnCmd : public Command {
public:
    explicit TextFieldReturnCmd(View* target) : _target(target) {}
    void execute(Window& window) override;

    View* _target;
};

// A touch point from the platform in the drawing coordinates of the screen.
Point screenToWorld(Point screenPoint);
