// Console: newest-first bounded line log.
#include "ui/Console.h"

#include "util/StringUtil.h"

Console* mainConsole = nullptr;

void Console::log(const std::string& text)
{
    for (std::string& line : splitOnDelimiters(text, "\n")) {
        _lines.push_front(std::move(line));
        // Checked after every push, so the deque never exceeds kMaxLines; pop_back drops the
        // oldest line.
        if (_lines.size() > kMaxLines)
            _lines.pop_back();
    }
}
