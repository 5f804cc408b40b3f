#include "ui/AlertMessage.h"

#include "gfx/Graphics.h"
#include "ui/DrawColor.h"
#include "ui/SimpleTextBox.h"
#include "util/StringUtil.h"

namespace {

// Largest first: the first size at which the whole text fits is taken.
constexpr int kSizes[] = {20, 15, kSmallestMessageSize};

// Splits one line (no "\n") into pieces no wider than width: each break goes after the last
// space or "/" that fits, else after the last whole UTF-8 character that fits (a piece holds at
// least one).
void wrapLine(const std::string& line, float width, int size, const TextWidthAt& widthAt,
              std::vector<std::string>& out)
{
    const std::size_t first = out.size();
    std::string rest = line;
    while (!rest.empty() && widthAt(size, rest) > width) {
        std::size_t fits = nextCharBoundary(rest, 0);
        for (std::size_t next = nextCharBoundary(rest, fits);
             fits < rest.size() && widthAt(size, rest.substr(0, next)) <= width; next = nextCharBoundary(rest, fits))
            fits = next;
        std::size_t cut = fits;
        for (std::size_t i = fits; i > 0; --i) {
            if (rest[i - 1] == ' ' || rest[i - 1] == '/') {
                cut = i;
                break;
            }
        }
        std::string piece = rest.substr(0, cut);
        while (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        out.push_back(piece);
        rest.erase(0, cut);
        while (!rest.empty() && rest.front() == ' ')
            rest.erase(0, 1);
    }
    if (!rest.empty() || out.size() == first)
        out.push_back(rest); // an empty line stays a line
}

} // namespace

float messageLinePitch(int fontSize)
{
    return float(fontSize) * 1.2f;
}

std::vector<std::string> wrapMessage(const std::string& text, float width, int size, const TextWidthAt& widthAt)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        wrapLine(line, width, size, widthAt, lines);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

namespace {

bool fitsHeight(std::size_t lines, int size, float height)
{
    return float(lines) * messageLinePitch(size) <= height;
}

// The text with every path in it (a run of characters without spaces that holds a "/") no
// wider than maxWidth, each shortened in its middle.
std::string shortenPaths(const std::string& text, float maxWidth, int size, const TextWidthAt& widthAt)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\n') {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n')
            ++end;
        const std::string word = text.substr(i, end - i);
        out += word.find('/') == std::string::npos ? word : shortenMiddle(word, maxWidth, size, widthAt);
        i = end;
    }
    return out;
}

} // namespace

std::string shortenMiddle(const std::string& text, float maxWidth, int size, const TextWidthAt& widthAt)
{
    if (widthAt(size, text) <= maxWidth)
        return text;
    // Characters are taken from both ends in turn, one more at the end (where a file's name
    // is), as long as the shortened text fits; at least the first and the last one stay.
    std::size_t head = nextCharBoundary(text, 0);
    std::size_t tail = nextTailCharBoundary(text, 0);
    if (head + tail >= text.size())
        return text;
    auto joined = [&text](std::size_t h, std::size_t t) {
        return text.substr(0, h) + kEllipsis + text.substr(text.size() - t);
    };
    growEndsWhileTheyFit(text, head, text, tail, [&](std::size_t h, std::size_t t) {
        return h + t < text.size() && widthAt(size, joined(h, t)) <= maxWidth;
    });
    return joined(head, tail);
}

void growEndsWhileTheyFit(const std::string& head, std::size_t& headBytes, const std::string& tail,
                          std::size_t& tailBytes, const std::function<bool(std::size_t, std::size_t)>& fits)
{
    bool grew = true;
    while (grew) {
        grew = false;
        const bool tailFirst = tailBytes <= headBytes;
        for (int turn = 0; turn < 2 && !grew; ++turn) {
            const bool growTail = (turn == 0) == tailFirst;
            if (growTail ? tailBytes >= tail.size() : headBytes >= head.size())
                continue;
            const std::size_t h = growTail ? headBytes : nextCharBoundary(head, headBytes);
            const std::size_t t = growTail ? nextTailCharBoundary(tail, tailBytes) : tailBytes;
            if (!fits(h, t))
                continue;
            headBytes = h;
            tailBytes = t;
            grew = true;
        }
    }
}

MessageLayout layoutMessage(const std::string& text, float width, float height, const TextWidthAt& widthAt)
{
    MessageLayout layout;
    for (int size : kSizes) {
        layout.fontSize = size;
        layout.lines = wrapMessage(text, width, size, widthAt);
        if (fitsHeight(layout.lines.size(), size, height))
            return layout;
    }
    // Still too tall at the smallest size: long paths give up their middles, to one line each
    // first, then to shorter pieces.
    const int size = layout.fontSize;
    for (float share : {1.0f, 0.75f, 0.5f, 0.35f, 0.25f}) {
        layout.lines = wrapMessage(shortenPaths(text, width * share, size, widthAt), width, size, widthAt);
        if (fitsHeight(layout.lines.size(), size, height))
            return layout;
    }
    // What cannot fit is left out, and the last line shown says so: no line is drawn outside
    // the frame.
    std::size_t keep = 0;
    while (fitsHeight(keep + 1, size, height))
        ++keep;
    if (keep == 0)
        keep = 1;
    layout.lines.resize(keep);
    std::string& last = layout.lines.back();
    while (!last.empty() && widthAt(size, last + kEllipsis) > width) {
        std::size_t cut = last.size() - 1; // one whole unit less
        while (cut > 0 && !isUnitBoundary(last, cut))
            --cut;
        last.resize(cut);
    }
    last += kEllipsis;
    return layout;
}

AlertMessage::AlertMessage(const ViewRect& frame)
    : View(frame, 1.0f)
{
    _textColor = {1.0f, 1.0f, 1.0f};
    _touchEnabled = false; // text only: a touch goes to what lies under it
}

std::string AlertMessage::shownText() const
{
    if (!_text.empty())
        return _text;
    if (_box && _box->isVisible() && _box->showsFull())
        return kBoxFullText;
    return std::string();
}

void AlertMessage::draw(double)
{
    const std::string text = shownText();
    Graphics* g = mainGraphics;
    if (text.empty() || !g)
        return;
    if (text != _laidOutText || _frame.w != _laidOutW || _frame.h != _laidOutH) {
        const auto widthAt = [g](int size, const std::string& s) {
            g->setFontSize(size);
            return g->textWidth(s);
        };
        _layout = layoutMessage(text, _frame.w, _frame.h, widthAt);
        _laidOutText = text;
        _laidOutW = _frame.w;
        _laidOutH = _frame.h;
    }
    const MessageLayout& layout = _layout;
    setDrawColor(_text.empty() ? ViewColor{1.0f, 0.3f, 0.3f} : _textColor);
    g->setFontSize(layout.fontSize);
    const float pitch = messageLinePitch(layout.fontSize);
    // The block of lines sits in the middle of the frame; a baseline lies 3/4 of a pitch below
    // the top of its line.
    float y = (_frame.h - float(layout.lines.size()) * pitch) / 2.0f + pitch * 0.75f;
    for (const std::string& line : layout.lines) {
        const float x = (_frame.w - g->textWidth(line)) / 2.0f;
        g->drawText(Point{x > 0.0f ? x : 0.0f, y}, line);
        y += pitch;
    }
}
