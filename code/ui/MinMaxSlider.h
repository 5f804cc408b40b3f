// MinMaxSlider: the key-range slider "scl:bot" under the keyboard. The whole key list as a strip
// with two handles for the first and the end shown key.
//
//   touch  | on a handle                  | between/beside the handles
//   -------+------------------------------+------------------------------------------------
//   begin  | picks the handle             | picks the range as a whole
//   move   | moves that end (>= 4 keys,   | moves both ends; held against the list's ends
//          | keys no narrower than min.)  |
//   end    | -                            | a tap beside the range pages it by one octave of
//          |                              | keys (the number of pitch classes in the scale)
//
// Begin, move and draw use three different pitches on purpose (see MinMaxSlider.cpp). Every
// change goes through the keyboard's ScaleSlider::setKeyRange, so both widgets always agree.
// Main thread only.
#pragma once

#include <memory>

#include "ui/View.h"

class Image;
class ScaleSlider;

class MinMaxSlider : public View {
public:
    static constexpr int kLayoutId = 77;

    explicit MinMaxSlider(const ViewRect& frame);
    ~MinMaxSlider() override;

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    // Loads the handle and fill pictures (once).
    void load() override;

    // The keyboard "scl:top", or null.
    ScaleSlider* keyboard() const;

    // ---- fields ----
    float _margin = 12.0f;
    float _handleWidth = 22.0f; // the handle picture's width from the first draw on
    int _keyCount = 72;
    int _firstKey = 0;
    int _endKey = 20;
    int _firstAtBegin = 0;
    int _endAtBegin = 0;
    int _draggedHandle = -1; // -1 the range as a whole, 0 the first key's handle, 1 the end key's
    float _lastX = 0.0f;
    float _dragRemainder = 0.0f; // travel not yet turned into whole keys
    // Made by load() unless set before; pictures set before stay the setter's.
    Image* _handle = nullptr;
    Image* _fill = nullptr;

private:
    // Pitch between key positions for an extra inset of the strip; 0 when the strip is too short.
    float pitch(float inset) const;
    // Writes the range into the keyboard (which writes it back here, corrected).
    void commit(int first, int end);
    std::unique_ptr<Image> _ownedHandle, _ownedFill;
};
