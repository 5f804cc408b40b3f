// The Return key of the platform's text field: acts like tapping the shared prompt's OK button.
#pragma once

class View;

// Main thread. Calls the view's callback with "" when the view is not null and has one.
void onTextFieldReturn(View* view);
