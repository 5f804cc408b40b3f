// The Return key of the platform's text field.
#include "ui/TextFieldReturn.h"

#include "ui/View.h"

void onTextFieldReturn(View* view)
{
    if (view && view->_callback)
        view->_callback(view, "");
}
