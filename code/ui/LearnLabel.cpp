// MIDI-learn captions for parameters without a widget.
#include "ui/LearnLabel.h"

View* makeLearnLabel(const char* name, const char* caption, const ViewRect& frame)
{
    View* label = new View(frame, 0.0f);
    label->_name = name;
    label->_text = caption;
    label->_color = ViewColor{1.0f, 1.0f, 1.0f};
    label->_drawSelf = false;
    return label;
}
