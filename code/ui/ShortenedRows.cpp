#include "ui/ShortenedRows.h"

#include "util/StringUtil.h"

#include <algorithm>
#include <map>

namespace {

// A part that tells items apart is widened to the word it sits in only when the word's edge
// is this near (bytes); a long run without a break is not pulled in whole.
constexpr std::size_t kWordReach = 8;

// Rounds of regrouping: a group's new texts could in principle meet a row outside the group.
constexpr int kRounds = 4;

bool wordBreak(char c)
{
    switch (c) {
    case ' ': case '-': case '_': case ':': case '/': case '.': case ',': case '(': case ')': case '[': case ']':
        return true;
    default:
        return false;
    }
}

// Bytes every member starts with, ending on a whole unit (character or lone byte) of each.
std::size_t sharedStart(const std::vector<std::string>& members)
{
    std::size_t n = members.front().size();
    for (const std::string& m : members) {
        std::size_t i = 0;
        while (i < n && i < m.size() && m[i] == members.front()[i])
            ++i;
        n = i;
    }
    auto inside = [&](std::size_t at) {
        return std::any_of(members.begin(), members.end(),
                           [at](const std::string& m) { return !isUnitBoundary(m, at); });
    };
    while (n > 0 && inside(n))
        --n;
    return n;
}

// Bytes every member ends with, not reaching into the first `start` bytes of any, and beginning
// on a whole unit of each.
std::size_t sharedEnd(const std::vector<std::string>& members, std::size_t start)
{
    const std::string& first = members.front();
    std::size_t n = first.size() - start;
    for (const std::string& m : members) {
        std::size_t i = 0;
        while (i < n && i + start < m.size() && m[m.size() - 1 - i] == first[first.size() - 1 - i])
            ++i;
        n = i;
    }
    auto inside = [&](std::size_t tail) {
        return std::any_of(members.begin(), members.end(),
                           [tail](const std::string& m) { return !isUnitBoundary(m, m.size() - tail); });
    };
    while (n > 0 && inside(n))
        --n;
    return n;
}

// Texts for members (different items, sorted) that read alike when each is shortened alone.
std::vector<std::string> tellApart(const std::vector<std::string>& members, float maxWidth, int size,
                                   const TextWidthAt& widthAt, const DrawnFormAt& drawnForm)
{
    const std::string& first = members.front();
    std::size_t start = sharedStart(members);
    std::size_t end = sharedEnd(members, start);
    if (start + end == 0) {
        // Nothing shared to cut away (they read alike only through their own "..."): as they are.
        std::vector<std::string> texts;
        for (const std::string& m : members)
            texts.push_back(shortenMiddle(m, maxWidth, size, widthAt));
        return texts;
    }
    // Back to the start of the word the difference begins in, on to the end of the word it ends
    // in, while something shared is still left to cut (else the middles would be the items).
    std::size_t wordStart = start;
    while (wordStart > 0 && start - wordStart < kWordReach && !wordBreak(first[wordStart - 1]))
        --wordStart;
    if (wordStart > 0 && !wordBreak(first[wordStart - 1]))
        wordStart = start;
    std::size_t wordEnd = end; // bytes of the shared end left outside the middle
    while (wordEnd > 0 && end - wordEnd < kWordReach && !wordBreak(first[first.size() - wordEnd]))
        --wordEnd;
    if (wordEnd > 0 && !wordBreak(first[first.size() - wordEnd]))
        wordEnd = end;
    if (wordStart + wordEnd > 0) {
        start = wordStart;
        end = wordEnd;
    }

    const std::string head = first.substr(0, start);
    const std::string tail = first.substr(first.size() - end);
    std::vector<std::string> middles;
    for (const std::string& m : members)
        middles.push_back(m.substr(start, m.size() - start - end));

    // The least of the shared start and end is its "..." alone: every row of the group has the
    // same there, so none of it tells a row apart. The middles get the rest of the row.
    std::size_t h = 0;
    std::size_t t = 0;
    const float frameWidth =
        widthAt(size, head.empty() ? "" : kEllipsis) + widthAt(size, tail.empty() ? "" : kEllipsis);
    const std::vector<std::string> shownMiddles = shortenRowsApart(middles, maxWidth - frameWidth, size, widthAt, drawnForm);

    auto joined = [&](const std::string& middle, std::size_t hh, std::size_t tt) {
        const bool cutHead = hh < head.size();
        const bool cutTail = tt < tail.size();
        std::string text = head.substr(0, hh);
        if (cutHead)
            text += kEllipsis;
        text += middle;
        if (cutTail && !(cutHead && middle.empty())) // one "..." where the middle is empty
            text += kEllipsis;
        return text + tail.substr(tail.size() - tt);
    };
    auto allFit = [&](std::size_t hh, std::size_t tt) {
        return std::all_of(shownMiddles.begin(), shownMiddles.end(), [&](const std::string& middle) {
            return widthAt(size, joined(middle, hh, tt)) <= maxWidth;
        });
    };
    // More of the shared start and end while every row still fits, in turn, the end first (as
    // shortenMiddle does); one length for the whole group, so the rows differ in their middles.
    growEndsWhileTheyFit(head, h, tail, t, allFit);
    std::vector<std::string> texts;
    for (const std::string& middle : shownMiddles)
        texts.push_back(joined(middle, h, t));
    return texts;
}

} // namespace

std::vector<std::string> shortenRowsApart(const std::vector<std::string>& items, float maxWidth, int size,
                                          const TextWidthAt& widthAt, const DrawnFormAt& drawnForm)
{
    auto looks = [&](const std::string& text) {
        return drawnForm ? drawnForm(size, text) : std::u32string(text.begin(), text.end());
    };
    std::vector<std::string> shown;
    shown.reserve(items.size());
    for (const std::string& item : items)
        shown.push_back(shortenMiddle(item, maxWidth, size, widthAt));

    for (int round = 0; round < kRounds; ++round) {
        // The different items behind each look.
        std::map<std::u32string, std::vector<std::string>> behind;
        for (std::size_t i = 0; i < items.size(); ++i)
            behind[looks(shown[i])].push_back(items[i]);
        std::map<std::string, std::string> retold; // item -> its new text
        for (auto& [text, group] : behind) {
            std::sort(group.begin(), group.end());
            group.erase(std::unique(group.begin(), group.end()), group.end());
            if (group.size() < 2)
                continue;
            const std::vector<std::string> texts = tellApart(group, maxWidth, size, widthAt, drawnForm);
            for (std::size_t k = 0; k < group.size(); ++k)
                retold[group[k]] = texts[k];
        }
        bool changed = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto found = retold.find(items[i]);
            if (found != retold.end() && found->second != shown[i]) {
                shown[i] = found->second;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    return shown;
}
