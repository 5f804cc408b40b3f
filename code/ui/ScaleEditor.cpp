// ScaleEditor: the twelve note switches and their callback.
#include "ui/ScaleEditor.h"

#include "ui/ScaleSlider.h"
#include "ui/Window.h"
#include "util/StringUtil.h"

ScaleEditor::ScaleEditor(const ViewRect& frame) : View(frame, 1.0f) {}

void ScaleEditor::onTouchBegin(int, double, Point, const TouchInfo&, unsigned) {}
void ScaleEditor::onTouchMove(int, double, Point, const TouchInfo&) {}
void ScaleEditor::onTouchEnd(int, double, Point, const TouchInfo&) {}

void ScaleEditor::draw(double frameTime)
{
    View::draw(frameTime);
}

void ScaleEditor::load()
{
    _drawSelf = false;
}

View* ScaleEditor::noteSwitch(int pitchClass) const
{
    return pitchClass >= 0 && pitchClass < 12 ? reinterpret_cast<View*>(_noteSwitches[pitchClass]) : nullptr;
}

void onScaleNoteSwitch(View* view, const std::string&)
{
    if (!view || !mainWindow)
        return;
    auto* keyboard = dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top"));
    const int p = stringToInt(view->_name);
    if (!keyboard || p < 0 || p > 11)
        return;
    keyboard->_keys.inScale[p] = view->value() != 0.0f ? 1 : 0;
    keyboard->_keys.rebuild();
    keyboard->resetKeyRange();
}
