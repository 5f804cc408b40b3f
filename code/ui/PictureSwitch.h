// Two-picture switches of the pages: the on and off pictures loaded once when the page
// is built, the switch sized to its on picture, toggling when the finger is lifted.
//
// Main thread, while the pages are built. The pictures live as long as the interface (the
// pages are never taken down).
#pragma once

class View;

// `view` must be a Switch. Keeps its origin; width and height become the on picture's.
void setSwitchPictures(View* view, const char* onPath, const char* offPath);
