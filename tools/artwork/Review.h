// Artwork generator: review pictures — screens composed from the loose pictures at their layout
// places, written into the build tree so the look can be judged as a whole.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace art {

struct Bitmap {
    int w = 0, h = 0, stride = 0;
    std::vector<unsigned char> pixels;  // premultiplied ARGB32
};

// Writes <dir>/mock_class1_<page>.png and <dir>/mock_class0_<page>.png for a few pages.
void writeMockups(const std::string& dir, const std::map<std::string, Bitmap>& pictures);

}  // namespace art
