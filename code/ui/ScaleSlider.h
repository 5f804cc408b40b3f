// ScaleSlider: the on-screen keyboard "scl:top", a row of the listed keys from first key to end
// key - 1, played with several fingers at once.
//
// Each finger is one note, both in the engine and on the MIDI output:
//
//   touch   | engine                         | MIDI out                     | record
//   --------+--------------------------------+------------------------------+-------------------
//   begin   | note on, id = slot<<16|note<<8 | note on, velocity from y     | appended
//   move    | slide: pitch from x, touch y   | new key: one poly legato     | note = key reached
//           |                                | same key: poly pressure (if  | velocity/pressure
//           |                                | on), pending channel pressure|
//   end     | note off for the id            | note off for the last key    | removed
//
// The engine's note keeps its id while the finger crosses keys. A move or an end of a slot that
// has no record does nothing. Every writer of the shown range goes through setKeyRange, which
// keeps at least five keys shown and the key after the last shown one in the list.
//
// Main thread only; events cross to the audio thread through Synth::postEvent. Drawing reads the
// voices through the engine's display copy (VoiceDisplay) only.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "ui/KeyList.h"
#include "ui/View.h"

class Image;
class MinMaxSlider;
class Synth;

// One finger down on the keyboard.
struct KeyTouch {
    int slot = 0;
    int noteId = 0;
    int note = 0;               // the note the MIDI output sounds for this finger
    float velocityValue = 0.0f; // last velocity byte 0..127
    float pressureValue = 0.0f; // last pressure byte 0..127
    bool stylus = false;
};

class ScaleSlider : public View {
public:
    static constexpr int kLayoutId = 81;
    static constexpr int kLayoutIdWithStrips = 82; // narrower, beside the wheel strips
    static constexpr float kRowOverhang = 6.0f;    // the row runs from -6 to width + 6
    static constexpr float kVelocityMargin = 30.0f; // points at the top (velocity 1) and bottom (0)
    static constexpr int kMinRangeKeys = 4;         // end - first at least

    // synth null: the app's engine (mainSynth), looked up at each use.
    explicit ScaleSlider(const ViewRect& frame, Synth* synth = nullptr);

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void onTouchMove(int slot, double time, Point local, const TouchInfo& info) override;
    void onTouchEnd(int slot, double time, Point local, const TouchInfo& info) override;
    void draw(double frameTime) override;
    // Loads the five pictures (once) and takes the white key width from the white key picture.
    void load() override;

    // A fresh range for the current key list: 18 keys around the middle, or all but the last
    // of a short list. Written into the keyboard and the key-range slider "scl:bot".
    void resetKeyRange();
    // Shortens the range when the keys would be narrower than the minimum key width.
    void fitKeyRange();
    // Sets the range of the keyboard and of "scl:bot" (and the slider's key count), corrected to
    // 0 <= first, first + 4 <= end <= key count - 1: end is clamped first, then first. Returns
    // whether the pair was valid as given.
    bool setKeyRange(int first, int end);

    // ---- geometry (local points) ----
    int shownKeys() const { return _endKey - _firstKey; }
    // Distance between the left edges of neighbouring shown keys.
    float keyPitch() const;
    // Left edge of shown key i (0 = the first shown key).
    float keyLeft(int i) const { return float(i) * keyPitch() - kRowOverhang; }
    // Fractional list index under local x.
    float positionAt(float x) const;
    // Velocity value 0..1 for local y.
    float velocityAt(float y) const;
    // Fractional MIDI note of a slide at fractional list index q, with the pitch correction.
    float slidePitch(float q) const;

    Synth* synth() const;
    MinMaxSlider* rangeSlider() const;

    // ---- fields ----
    float _whiteKeyWidth = 26.0f;
    float _minKeyWidth = 16.9f;
    int _firstKey = 0;
    int _endKey = 20;
    float _correction = 0.0f; // "scl:correction": 0 free slide, 1 snaps to the key under the finger
    KeyList _keys;
    // The five pictures: load() makes those not set already; pictures set before it stay the
    // setter's.
    Image* _whiteKey = nullptr;
    Image* _blackKey = nullptr;
    Image* _dot = nullptr;
    Image* _blackGlow = nullptr;
    Image* _whiteGlow = nullptr;
    std::list<KeyTouch> _keyTouches; // fingers down, in touch order

    ~ScaleSlider() override;

private:
    KeyTouch* findTouch(int slot);
    Image* loadPicture(Image*& slot, const char* path);
    std::vector<std::unique_ptr<Image>> _ownedPictures;
    Synth* _synth;
};
