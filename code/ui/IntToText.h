// intToText: an integer's decimal text, for the keyboard's note names.
#pragma once

#include <string>

std::string intToText(int value);
