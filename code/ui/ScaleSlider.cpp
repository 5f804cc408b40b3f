// ScaleSlider: the keyboard's touches, notes, range and drawing.
#include "ui/ScaleSlider.h"

#include <algorithm>
#include <cmath>

#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/MinMaxSlider.h"
#include "ui/Window.h"

namespace {

// Packs the slot into bits 16 to 23 and the note into bits 8 to 15, leaving the low byte zero. For
// example, slot 2 and note 60 give 131072 + 15360 = 146432 (0x023C00).
int noteIdFor(int slot, int note)
{
    return (slot & 0xFF) << 16 | (note & 0xFF) << 8;
}

// Clamps to 0..1, scales by 127 and truncates, so 0.5 gives 63 and 1 gives 127.
int toByte(float value01)
{
    return int(std::clamp(value01, 0.0f, 1.0f) * 127.0f);
}

// A name such as "C#4" is a black key. Names of one character are white keys.
bool isBlackKey(const std::string& name)
{
    return name.size() > 1 && name[1] == '#';
}

} // namespace

ScaleSlider::ScaleSlider(const ViewRect& frame, Synth* synth) : View(frame, 1.0f), _synth(synth)
{
    _color = {1.0f, 1.0f, 1.0f};
    // Multi-touch gives each finger its own slot, and so its own record and note id.
    _multiTouch = true;
}

ScaleSlider::~ScaleSlider() = default;

Synth* ScaleSlider::synth() const
{
    // Either the engine given at construction or mainSynth, looked up afresh. It can be null,
    // which every handler and draw checks.
    return _synth ? _synth : mainSynth;
}

MinMaxSlider* ScaleSlider::rangeSlider() const
{
    // Looked up by name on every call. The result is null without a window or when "scl:bot" is
    // not a MinMaxSlider.
    return mainWindow ? dynamic_cast<MinMaxSlider*>(mainWindow->findView("scl:bot")) : nullptr;
}

Image* ScaleSlider::loadPicture(Image*& slot, const char* path)
{
    // Only an empty slot gets a new picture, owned by _ownedPictures; a picture set beforehand
    // stays as it is.
    if (!slot) {
        _ownedPictures.push_back(std::make_unique<Image>(std::string(path)));
        slot = _ownedPictures.back().get();
    }
    return slot;
}

void ScaleSlider::load()
{
    loadPicture(_whiteKey, "graphics/UI/WhiteKey.png");
    loadPicture(_blackKey, "graphics/UI/BlackKey.png");
    loadPicture(_dot, "graphics/Misc/Dot.png");
    loadPicture(_blackGlow, "graphics/UI/BlackKeyGlow.png");
    loadPicture(_whiteGlow, "graphics/UI/WhiteKeyGlow.png");
    _whiteKeyWidth = float(_whiteKey->width());
    // For example, a 26-point white key gives a minimum width of 16.9.
    _minKeyWidth = 0.65f * _whiteKeyWidth;
}

// ---- range ----

bool ScaleSlider::setKeyRange(int first, int end)
{
    const int k = _keys.count;
    // Validity is judged before clamping, so the result tells whether the caller's pair stood. For
    // example, with 30 keys, (10, 12) keeps end 12, clamps first to 8, and returns false.
    const bool valid = first >= 0 && first + kMinRangeKeys <= end && end <= k - 1;
    // A list holds at least 6 keys, so both clamps have room.
    end = std::clamp(end, kMinRangeKeys, std::max(kMinRangeKeys, k - 1));
    first = std::clamp(first, 0, end - kMinRangeKeys);
    _firstKey = first;
    _endKey = end;
    // The range slider mirrors the corrected pair and key count, so both views agree.
    if (MinMaxSlider* slider = rangeSlider()) {
        slider->_keyCount = k;
        slider->_firstKey = first;
        slider->_endKey = end;
    }
    return valid;
}

void ScaleSlider::resetKeyRange()
{
    const int k = _keys.count;
    // With 40 keys this gives 11..29, which is 18 keys centred on the middle.
    if (k < 19)
        setKeyRange(0, k - 1);
    else
        setKeyRange(k / 2 - 9, k / 2 + 9);
}

void ScaleSlider::fitKeyRange()
{
    const int n = shownKeys();
    // For example, with a width of 320, a minimum of 16.9 and 20 shown keys, 320/20 = 16 is too
    // narrow, so end becomes first + 18 (320/16.9 = 18.9, truncated).
    if (n > 0 && std::trunc(_frame.w / float(n)) < _minKeyWidth)
        setKeyRange(_firstKey, _firstKey + int(_frame.w / _minKeyWidth));
}

// ---- geometry ----

float ScaleSlider::keyPitch() const
{
    // At least two keys avoids a division by zero. The row spans -6 to width+6, and the last key's
    // right edge lands on its end; 320 wide, 26-point keys and 20 shown give 306/19 ≈ 16.1.
    const int n = std::max(shownKeys(), 2);
    return (_frame.w + 2.0f * kRowOverhang - _whiteKeyWidth) / float(n - 1);
}

float ScaleSlider::positionAt(float x) const
{
    const float p = keyPitch();
    if (!(p > 0.0f)) // a keyboard narrower than one key: every touch is on the first key
        return float(_firstKey);
    // Inverts keyLeft so a key's centre maps to index + 0.5. Truncation therefore picks key i
    // anywhere within half a pitch of its centre.
    return (x + kRowOverhang + (p - _whiteKeyWidth) * 0.5f) / p + float(_firstKey);
}

float ScaleSlider::velocityAt(float y) const
{
    const float span = _frame.h - 2.0f * kVelocityMargin;
    // With a height of 160 the span is 100, so y = 80 gives 0.5. A view too short for both margins
    // gives 1 in its upper half and 0 in its lower half.
    const float t = span > 0.0f ? (y - kVelocityMargin) / span : (y < _frame.h * 0.5f ? 0.0f : 1.0f);
    return 1.0f - std::clamp(t, 0.0f, 1.0f);
}

float ScaleSlider::slidePitch(float q) const
{
    // d is the offset from the centre of key k, from -0.5 to 0.5; correction 1 zeroes it so r = k
    // and the note is exact. With correction 0 and q = 3.75, r = 3.25, giving notes[3] plus a
    // quarter of the way to notes[4]. Indices past the list end reuse the last note.
    const float c = std::clamp(q, float(_firstKey), float(_endKey));
    const int k = int(std::clamp(q, float(_firstKey), float(_endKey - 1)));
    const float d = std::clamp(2.0f * (c - float(k)) - 1.0f, -1.0f, 1.0f) * 0.5f;
    const float r = float(k) + d * (1.0f - _correction);
    const int i0 = int(r); // towards zero: left of key 0's centre the first interval continues
    const float t = r - float(i0);
    const int last = std::max(_keys.count - 1, 0);
    const float lo = float(_keys.notes[std::min(i0, last)]);
    const float hi = float(_keys.notes[std::min(i0 + 1, last)]);
    return lo + t * (hi - lo);
}

KeyTouch* ScaleSlider::findTouch(int slot)
{
    for (KeyTouch& t : _keyTouches)
        if (t.slot == slot)
            return &t;
    return nullptr;
}

// ---- touches ----

void ScaleSlider::onTouchBegin(int slot, double, Point local, const TouchInfo& info, unsigned)
{
    Synth* engine = synth();
    if (!engine || _keys.count == 0)
        return;
    const float q = positionAt(local.x);
    // Clamping to _endKey rather than _endKey - 1 lets a touch at the far right pick the key after
    // the last shown one, which setKeyRange keeps in the list.
    const int k = std::min(int(std::clamp(q, float(_firstKey), float(_endKey))), _keys.count - 1);
    const int note = _keys.notes[k];
    const float v = velocityAt(local.y);

    auto* on = new SynthEventNoteOn;
    on->noteId = noteIdFor(slot, note);
    on->note = note;
    on->channel = -1;
    on->touch = v;
    on->pressure = info.pressure;
    on->inclination = info.inclination;
    on->velocity = v;
    on->stylus = info.stylus;
    engine->postEvent(on);

    // Velocity and pressure are kept as bytes, so later moves compare like with like.
    _keyTouches.push_back(KeyTouch{slot, on->noteId, note, float(toByte(v)), float(toByte(info.pressure)),
                                   info.stylus});

    auto* midiOn = new SendMidiEventNoteOn;
    midiOn->note = note;
    midiOn->velocity = toByte(v);
    engine->postEvent(midiOn);
}

void ScaleSlider::onTouchMove(int slot, double, Point local, const TouchInfo& info)
{
    KeyTouch* record = findTouch(slot);
    Synth* engine = synth();
    if (!record || !engine || _keys.count == 0)
        return;
    const float q = positionAt(local.x);
    // Capped at _endKey - 1, the same key slidePitch interpolates from.
    const int k = std::min(int(std::clamp(q, float(_firstKey), float(_endKey - 1))), _keys.count - 1);
    const int keyNote = _keys.notes[k];
    const float v = velocityAt(local.y);

    auto* slide = new SynthEventNoteSlide;
    // Keeping the id from begin makes the engine glide the same voice across keys.
    slide->noteId = record->noteId;
    slide->note = keyNote;
    slide->channel = -1;
    slide->pitch = slidePitch(q);
    slide->touch = v;
    slide->inclination = info.inclination;
    slide->pressure = info.pressure;
    slide->stylus = info.stylus;
    engine->postEvent(slide);

    const int vb = toByte(v);
    const int pb = toByte(info.pressure);
    // On a new key, one legato message moves the MIDI note, and the updated record sends the final
    // note off to the key reached.
    if (record->note != keyNote) {
        auto* legato = new SendMidiEventPolyLegato;
        legato->previousNote = record->note;
        legato->newNote = keyNote;
        legato->velocity = vb;
        engine->postEvent(legato);
        record->note = keyNote;
    } else {
        // Stylus fingers use pressure, others use the y velocity, and a message goes out only when
        // the byte changed.
        const int value = record->stylus ? pb : vb;
        const float stored = record->stylus ? record->pressureValue : record->velocityValue;
        if (float(value) != stored) {
            if (engine->midiSendPolyPressure.load(std::memory_order_relaxed)) {
                auto* poly = new SendMidiEventPolyPressure;
                poly->note = keyNote;
                poly->pressure = value;
                engine->postEvent(poly);
            }
            // Channel pressure is the highest value among this finger and the fingers on other
            // notes. The value is stored before the pending flag is raised.
            float channel = float(value);
            for (const KeyTouch& other : _keyTouches) {
                if (&other == record || other.note == keyNote)
                    continue;
                channel = std::max(channel, other.stylus ? other.pressureValue : other.velocityValue);
            }
            engine->pendingChannelPressure.store(std::uint8_t(channel), std::memory_order_relaxed);
            engine->channelPressurePending.store(true, std::memory_order_relaxed);
        }
    }
    // Both bytes are refreshed on every move, so the next comparison is against this one.
    record->velocityValue = float(vb);
    record->pressureValue = float(pb);
}

void ScaleSlider::onTouchEnd(int slot, double, Point, const TouchInfo& info)
{
    auto it = std::find_if(_keyTouches.begin(), _keyTouches.end(), [slot](const KeyTouch& t) { return t.slot == slot; });
    if (it == _keyTouches.end())
        return;
    const KeyTouch record = *it;
    // The record goes even without an engine, so a finger never leaves a stale record behind.
    _keyTouches.erase(it);
    Synth* engine = synth();
    if (!engine)
        return;
    auto* off = new SynthEventNoteOff;
    off->noteId = record.noteId;
    off->channel = -1;
    off->offFlag = info.stylus;
    engine->postEvent(off);
    auto* midiOff = new SendMidiEventNoteOff;
    midiOff->note = record.note;
    engine->postEvent(midiOff);
}

// ---- drawing ----

void ScaleSlider::draw(double)
{
    // Nothing is drawn until graphics exist and all five pictures are loaded.
    if (!mainGraphics || !_whiteKey || !_blackKey || !_dot || !_blackGlow || !_whiteGlow)
        return;
    Graphics& g = *mainGraphics;
    DrawState& state = g.state();
    const Synth* engine = synth();
    const float w = _whiteKeyWidth;
    const float p = keyPitch();
    // Limited to the keys left in the list after the first shown one.
    const int n = std::min(shownKeys(), _keys.count - _firstKey);

    for (int i = 0; i < n; ++i) {
        const int key = _firstKey + i;
        const bool black = isBlackKey(_keys.names[key]);
        const float x = float(i) * p - kRowOverhang;
        state.r = state.g = state.b = state.a = 1.0f;
        (black ? _blackKey : _whiteKey)->draw(Point{x, black ? -21.0f : -13.0f});
        if (!engine)
            continue;
        for (const VoiceDisplay& voice : engine->voiceDisplay) {
            if (voice.note.load(std::memory_order_relaxed) != _keys.notes[key] || !voice.sounding())
                continue;
            const float level = voice.level.load(std::memory_order_relaxed);
            state.r = voice.red.load(std::memory_order_relaxed);
            state.g = voice.green.load(std::memory_order_relaxed);
            state.b = voice.blue.load(std::memory_order_relaxed);
            // The dot and glow fade with the voice level. For example, with level 0.3, pressure
            // 0.2 and touch 0.5 on a non-stylus voice, the glow alpha is 0.7 × 0.6 = 0.42.
            state.a = std::clamp(2.0f * level, 0.0f, 1.0f);
            _dot->draw(Point{float(i) * p - 14.0f + w * 0.5f, 7.0f});
            float a = voice.pressure.load(std::memory_order_relaxed);
            if (!voice.stylus.load(std::memory_order_relaxed))
                a = std::clamp(a + voice.touch.load(std::memory_order_relaxed), 0.0f, 1.0f);
            state.a = std::clamp(a * 2.0f * level, 0.0f, 1.0f);
            (black ? _blackGlow : _whiteGlow)->draw(Point{x, black ? 6.0f : 15.0f});
        }
    }

    // Labels are drawn in a second pass so they lie over every key and glow. They are grey, 10
    // points, and centred on their key.
    state.r = state.g = state.b = 0.5f;
    state.a = 1.0f;
    g.setFontSize(10);
    for (int i = 0; i < n; ++i) {
        const int key = _firstKey + i;
        const bool black = isBlackKey(_keys.names[key]);
        const Point at{float(i) * p - kRowOverhang + w * 0.5f, black ? 45.0f : 52.0f};
        g.drawTextAligned(at, _keys.names[key], true, true);
    }
}
