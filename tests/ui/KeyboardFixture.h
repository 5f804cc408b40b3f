// The keyboard "scl:top" and the key-range slider "scl:bot" in a widget harness, with pictures
// of the bundle's sizes (white key 26 wide), where the small screen puts them.
#pragma once

#include "support/WidgetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "ui/MinMaxSlider.h"
#include "ui/ScaleSlider.h"

namespace keyboardtest {

constexpr ViewRect kKeyboardFrame{29.0f, 563.0f, 895.0f, 190.0f};
constexpr ViewRect kRangeFrame{238.0f, 520.0f, 583.0f, 31.0f};

inline ScaleSlider* addKeyboard(WidgetHarness& h, const ViewRect& frame = kKeyboardFrame)
{
    auto* kb = h.add<ScaleSlider>(frame, "scl:top");
    kb->_whiteKey = h.picture("white", 26, 204);
    kb->_blackKey = h.picture("black", 26, 196);
    kb->_dot = h.picture("dot", 16, 16);
    kb->_blackGlow = h.picture("blackGlow", 26, 169);
    kb->_whiteGlow = h.picture("whiteGlow", 26, 176);
    return kb;
}

inline MinMaxSlider* addKeyRange(WidgetHarness& h, const ViewRect& frame = kRangeFrame)
{
    auto* range = h.add<MinMaxSlider>(frame, "scl:bot");
    range->_handle = h.picture("handle", 22, 26);
    range->_fill = h.picture("fill", 40, 30);
    return range;
}

// Limits the keyboard to these pitch classes (none: every note) and resets its range.
inline void onlyPitchClasses(ScaleSlider& kb, std::initializer_list<int> pitchClasses)
{
    std::fill(std::begin(kb._keys.inScale), std::end(kb._keys.inScale), 0);
    for (int p : pitchClasses)
        kb._keys.inScale[p] = 1;
    kb._keys.rebuild();
    kb.resetKeyRange();
}

// Both widgets laid out once (the keyboard takes its key width) on the default range 27..45.
class KeyboardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        range = addKeyRange(h);
        kb = addKeyboard(h);
        h.frame();
        kb->resetKeyRange();
    }
    void onlyPitchClasses(std::initializer_list<int> pitchClasses) { keyboardtest::onlyPitchClasses(*kb, pitchClasses); }

    WidgetHarness h;
    ScaleSlider* kb = nullptr;
    MinMaxSlider* range = nullptr;
};

} // namespace keyboardtest
