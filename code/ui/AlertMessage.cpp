#include "ui/AlertMessage.h"

#include "gfx/Graphics.h"
#include "ui/DrawColor.h"
#include "ui/SimpleTextBox.h"

namespace {

// Largest first: the first size at which the whole text fits is taken.
constexpr int kSizes[] = {20, 15, 12};

// Splits one line (no "\n") into pieces no wider than width: each break goes after the last
// space or "/" that fits, else after the last character that fits (a piece holds at least one).
void wrapLine(const std::string& line, float width, int size, const TextWidthAt& widthAt,
              std::vector<std::string>& out)
{
    const std::size_t first = out.size();
    std::string rest = line;
    while (!rest.empty() && widthAt(size, rest) > width) {
        std::size_t fits = 1;
        while (fits < rest.size() && widthAt(size, rest.substr(0, fits + 1)) <= width)
            ++fits;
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

MessageLayout layoutMessage(const std::string& text, float width, float height, const TextWidthAt& widthAt)
{
    MessageLayout layout;
    for (int size : kSizes) {
        layout.fontSize = size;
        layout.lines.clear();
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            wrapLine(line, width, size, widthAt, layout.lines);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        if (float(layout.lines.size()) * messageLinePitch(size) <= height)
            break;
    }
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
    const MessageLayout layout = layoutMessage(text, _frame.w, _frame.h, [g](int size, const std::string& s) {
        g->setFontSize(size);
        return g->textWidth(s);
    });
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
