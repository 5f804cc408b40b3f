// AlertMessage: the message line of the shared alert: the text under the title that says what
// happened and why, drawn with its letter case kept (paths and file names are typed from it),
// centred in its frame. Lines break at "\n" and, where a line is wider than the frame, before
// the last space or "/" that fits (inside a word when nothing fits). The largest of the font's
// sizes at which every line fits the frame's height is used; when none does, long paths are
// shortened in their middle ("/home/me/...re/tessaro/.data"), and what still does not fit is
// left out after a closing "...": no line is ever drawn outside the frame. The text is UTF-8 and
// lines break between whole characters; what the font has no letter for (a control byte, a
// byte that is not UTF-8) shows as the font's hex box, never left out. Main thread.
//
// In a prompt the line stays empty until its text box refuses characters: it then says that
// the box is full for as long as the box shows it (SimpleTextBox::showsFull).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/View.h"

class SimpleTextBox;

// The lines of `text` and the font size they are drawn at, for a frame of width x height.
struct MessageLayout {
    int fontSize = 0;
    std::vector<std::string> lines;
};
// widthAt(size, text): the drawn width of text at a font size (points).
using TextWidthAt = std::function<float(int size, const std::string& text)>;
MessageLayout layoutMessage(const std::string& text, float width, float height, const TextWidthAt& widthAt);
// The distance between two lines' baselines at a font size (points).
float messageLinePitch(int fontSize);
// The lines of text at one size, wrapped to width as described above (nothing shortened).
std::vector<std::string> wrapMessage(const std::string& text, float width, int size, const TextWidthAt& widthAt);
// The last size tried before paths are shortened.
inline constexpr int kSmallestMessageSize = 12;

// What stands for the characters left out of a shortened text.
inline constexpr const char* kEllipsis = "...";
// text when it is at most maxWidth wide at size, else its start and its end (a little more of
// the end, where a file's name is) joined by kEllipsis, as much of both as fits (at least one
// character of each). Whole UTF-8 characters only.
std::string shortenMiddle(const std::string& text, float maxWidth, int size, const TextWidthAt& widthAt);
// The growing behind shortenMiddle: `headBytes` of `head`'s start and `tailBytes` of `tail`'s end
// grow one whole UTF-8 character at a time, in turn (the end first while it is not the longer),
// as long as fits(newHeadBytes, newTailBytes) holds and neither passes its text.
void growEndsWhileTheyFit(const std::string& head, std::size_t& headBytes, const std::string& tail,
                          std::size_t& tailBytes, const std::function<bool(std::size_t, std::size_t)>& fits);

class AlertMessage : public View {
public:
    static constexpr const char* kBoxFullText = "The box is full: no more characters fit.";

    explicit AlertMessage(const ViewRect& frame);

    void draw(double frameTime) override;
    void load() override {}

    // The text box whose refusals the empty line reports (null: none).
    SimpleTextBox* _box = nullptr;
    // What the line shows now: its text, else the box's note, else nothing.
    std::string shownText() const;

private:
    // The last layout, kept while the text and the frame's size stay (a long text is measured
    // character by character: not again every frame).
    std::string _laidOutText;
    float _laidOutW = -1.0f, _laidOutH = -1.0f;
    MessageLayout _layout;
};
