// Command: the touch and key commands.
#include "ui/Command.h"
#include "ui/TextFieldReturn.h"

#include "gfx/Graphics.h"
#include "ui/Window.h"

Point screenToWorld(Point screenPoint)
{
    // Without a drawing context (tests of the routing alone) the screen projection is the identity.
    if (!mainGraphics)
        return screenPoint;
    return mainGraphics->screenToWorld(screenPoint);
}

void TouchStartCmd::execute(Window& window)
{
    window.touchBegan(_slot, _time, screenToWorld(_point), _info, _tapCount);
}

void TouchMoveCmd::execute(Window& window)
{
    window.touchMoved(_slot, _time, screenToWorld(_point), _info);
}

void TouchEndCmd::execute(Window& window)
{
    window.touchEnded(_slot, _time, screenToWorld(_point), _info);
}

void KeyPressedCmd::execute(Window&)
{
    if (_target)
        _target->keyPressed(_key);
}

void TextFieldReturnCmd::execute(Window&)
{
    onTextFieldReturn(_target);
}
