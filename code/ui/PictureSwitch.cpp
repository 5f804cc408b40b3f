// Two-picture switches of the synth pages.
#include "ui/PictureSwitch.h"

#include "gfx/Image.h"
#include "ui/Switch.h"

void setSwitchPictures(View* view, const char* onPath, const char* offPath)
{
    // The cast assumes the view is a Switch, as the header requires.
    auto* s = static_cast<Switch*>(view);
    s->_onImage = new Image(onPath);
    s->_offImage = new Image(offPath);
    // A positive value shows the on picture.
    s->_currentImage = s->value() > 0.0f ? s->_onImage : s->_offImage;
    s->_frame.w = float(s->_onImage->width());
    s->_frame.h = float(s->_onImage->height());
    // The clip and home frames copy the resized frame.
    s->_clipFrame = s->_homeFrame = s->_frame;
    s->_toggleOnRelease = true;
    s->_pressSetsOne = false;
}
