// The main page: the children of the root window in drawing and touch order (the preset panel,
// name and tempo displays, wheels, keyboard and key-range slider, the tab bar with its pages,
// the module tab groups, volume, correction, glide, hold and the shared popups).
#pragma once

class View;

// Appends the main page's children to root. Main thread, once, while the pages are built.
void addMainPage(View* root);

// The tab bar with its six pages (the tab index is the child index).
View* buildTabBar();
