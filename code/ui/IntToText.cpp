// intToText (see the header).
#include "ui/IntToText.h"

#include "util/StringUtil.h"

std::string intToText(int value)
{
    return intToString(value);
}
