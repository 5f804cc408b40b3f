// ScaleEditor: the twelve note switches and their callback.
#include "ui/ScaleEditor.h"

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/ScaleSlider.h"
#include "ui/Switch.h"
#include "ui/Window.h"
#include "util/StringUtil.h"

namespace {
// A '#' as the second character marks a sharp, which noteSwitchOrigin uses to raise the switch.
const char* const kNoteTexts[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}

ScaleEditor::ScaleEditor(const ViewRect& frame) : View(frame, 1.0f) {}

ScaleEditor::~ScaleEditor()
{
    // The switches are this editor's: take them out of its list before they go.
    for (Switch* s : _noteSwitches)
        if (s)
            s->removeFromParent();
}

// The editor itself ignores touches.
void ScaleEditor::onTouchBegin(int, double, Point, const TouchInfo&, unsigned) {}
void ScaleEditor::onTouchMove(int, double, Point, const TouchInfo&) {}
void ScaleEditor::onTouchEnd(int, double, Point, const TouchInfo&) {}

void ScaleEditor::draw(double frameTime)
{
    View::draw(frameTime);
}

Point ScaleEditor::noteSwitchOrigin(int pitchClass, DeviceClass deviceClass, float scale)
{
    // Device class 0 spaces notes 63 apart and every other class 48. On class 0, E (4) at scale 1
    // lands at x 257, y 53.
    const float pitch = deviceClass == 0 ? 63.0f : 48.0f;
    const bool sharp = kNoteTexts[pitchClass][1] == '#';
    const float x = float(pitchClass) * pitch;
    // Sharps sit 27 above naturals. Above scale 1 every switch moves 1 left and 5 up.
    if (scale <= 1.0f)
        return {x + 5.0f, sharp ? 26.0f : 53.0f};
    return {x - 1.0f, sharp ? 21.0f : 48.0f};
}

void ScaleEditor::load()
{
    // Switches are made only on the first load; later loads only clear _drawSelf.
    _drawSelf = false;
    if (_noteSwitches[0])
        return;
    // Without a layout instance the device class is 1.
    const DeviceClass deviceClass = Layout::instance() ? Layout::instance()->deviceClass() : 1;
    const Layout layout(deviceClass);
    // Pictures set from outside are used as they are; only missing ones are loaded and owned here.
    if (!_onPicture) {
        _ownedOn = std::make_unique<Image>(layout.imagePath(kOnPictureId));
        _onPicture = _ownedOn.get();
    }
    if (!_offPicture) {
        _ownedOff = std::make_unique<Image>(layout.imagePath(kOffPictureId));
        _offPicture = _ownedOff.get();
    }
    for (int p = 0; p < 12; ++p) {
        const Point origin = noteSwitchOrigin(p, deviceClass, screenScale);
        auto s = std::make_unique<Switch>(
            ViewRect{origin.x, origin.y, float(_onPicture->width()), float(_onPicture->height())},
            screenScale > 1.0f ? 0.5f : 1.0f);
        // The name holds the pitch class as text, which onScaleNoteSwitch reads back.
        s->_name = intToString(p);
        s->_onImage = _onPicture;
        s->_offImage = _offPicture;
        s->_currentImage = _offPicture;
        s->_needsLayout = false; // drawn from the shared pictures, no canvas of its own
        // The value is set before the callback is attached, so building the switches cannot reach
        // onScaleNoteSwitch.
        s->setValue(0.0f);
        s->_callback = &onScaleNoteSwitch;
        s->_text = kNoteTexts[p];
        _noteSwitches[p] = s.get();
        addChild(s.get());
        // The editor keeps ownership in _ownedSwitches, while _noteSwitches holds the plain
        // pointers for lookup.
        _ownedSwitches[p] = std::move(s);
    }
}

Switch* ScaleEditor::noteSwitch(int pitchClass) const
{
    // Pitch classes outside 0..11 give null.
    return pitchClass >= 0 && pitchClass < 12 ? _noteSwitches[pitchClass] : nullptr;
}

void onScaleNoteSwitch(View* view, const std::string&)
{
    if (!view || !mainWindow)
        return;
    // The keyboard is found by the name "scl:top"; with no keyboard, or a switch name outside
    // 0..11, nothing changes.
    auto* keyboard = dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top"));
    const int p = stringToInt(view->_name);
    if (!keyboard || p < 0 || p > 11)
        return;
    // Any nonzero value puts the note in the scale, and the keys are rebuilt before the key range
    // is reset.
    keyboard->_keys.inScale[p] = view->value() != 0.0f ? 1 : 0;
    keyboard->_keys.rebuild();
    keyboard->resetKeyRange();
}
