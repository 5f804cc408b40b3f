// Console: an in-memory log of the newest 28 text lines (the sweep reports what it freed here).
#pragma once

#include <deque>
#include <string>

class Console {
public:
    static constexpr std::size_t kMaxLines = 28;

    // Main thread only. Splits text at '\n' (empty pieces dropped) and pushes each line at the
    // front, so the text's last line ends up newest; the oldest lines beyond 28 are dropped.
    void log(const std::string& text);

    // Newest first.
    const std::deque<std::string>& lines() const { return _lines; }

private:
    std::deque<std::string> _lines;
};

// The one console, created by App::init and never destroyed; null before that.
extern Console* mainConsole;
