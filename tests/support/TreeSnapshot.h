// A text listing of a view tree for golden-file comparison: one line per view, depth-first in
// child order, "depth class name frame alpha callback", e.g.
//   2 UniPolarKnob fil:cutoff 27,303,65,65 1 paramCallback
// Unnamed views show "-"; a callback not known to the listing shows "?".
#pragma once

#include <string>

#include "ui/View.h"

std::string treeSnapshot(View* root);
const char* callbackName(ViewCallback callback);

// Compares text with the golden file tests/data/<name>; with TESSARO_GOLDEN=1 in the
// environment the file is written instead. Returns "" when equal, else the first difference.
std::string compareWithGolden(const std::string& name, const std::string& text);
