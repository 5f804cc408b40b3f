// The CC parameters' traffic: values sent for bound controls and incoming Control Change.
#include "screens/CcParams.h"

#include "patches/WidgetPatchTarget.h"
#include "screens/CcMapping.h"
#include "screens/MidiLights.h"
#include "screens/MidiSend.h"
#include "ui/CcOut.h"
#include "ui/Envelope.h"
#include "ui/Window.h"
#include "ui/XYPad.h"

#include <algorithm>

// The one queue between the engine's MIDI sink and the main frame loop.
IncomingCcQueue incomingCcQueue;

namespace {

// "amp:crush" runs the other way round: its knob's top is the crusher's bypass.
bool inverted(const CcParam& e)
{
    // Matched by id. Both directions flip the value for it, so the knob's top and CC 0 correspond.
    return e.id == "amp:crush";
}

// The kind bits: 4 marks an envelope stage (the low two bits pick the stage), 8 a pad origin, and
// 8|1 together the origin's Y axis.
bool isEnvelopeStage(int kind)
{
    return (kind & 4) != 0;
}

bool isPadOrigin(int kind)
{
    return (kind & 8) != 0;
}

bool isOriginY(int kind)
{
    return (kind & 9) == 9;
}

// The widgets' CC sender (ui/CcOut.h): knobs, toggles and switches touched by the user.
class TableCcSender final : public CcOutSink {
public:
    // Forwards each user change of a knob, toggle or switch to sendMappedCc.
    void sendCcForParam(const std::string& name, float value) override { sendMappedCc(name, value); }
};
TableCcSender tableCcSender;

// A plain function, so it can go in the window's function-pointer hook.
int windowCcForParam(const std::string& name)
{
    return ccForParam(name);
}

void padOriginSender(float normX, float normY)
{
    sendNormalisedOriginCcs(normX, normY);
}

} // namespace

void buildCcParams()
{
    // The table is built before any sender hook is installed, so the first value sent already
    // finds its binding.
    ccParamTable.build();
    midiInLight.rate.store(0.2f, std::memory_order_relaxed);
    midiOutLight.rate.store(0.2f, std::memory_order_relaxed);
    setCcOutSink(&tableCcSender);
    XYPad::sendPadOriginCcs = &padOriginSender;
    WidgetPatchTarget::sendAllMappedCcs = &sendAllMappedCcs;
    if (mainWindow) {
        mainWindow->_hooks.ccForParam = &windowCcForParam;
        mainWindow->_hooks.openCcPrompt = &openCcPrompt;
    }
}

int ccByteForValue(const CcParam& e, float x)
{
    // Envelope stages are only received, never sent.
    if (isEnvelopeStage(e.kind))
        return -1;
    if (e.kind == kCcOnOff)
        return x >= 0.5f ? 127 : 0;
    // NaN is the only value unequal to itself.
    if (!(x == x))
        x = 0.0f; // NaN
    // A three-position knob's 0..2 counts in halves; the clamp keeps a missing value (-1) at 0.
    const float d = e.steps > 1 ? float(e.steps - 1) : float(e.steps);
    x = std::clamp(x / d, 0.0f, 1.0f);
    if (e.kind == kCcOriginY)
        x = 1.0f - x;
    if (inverted(e))
        x = 1.0f - x;
    // Truncates: 0.5 × 127 = 63.5 sends 63.
    return int(x * 127.0f);
}

void sendMappedCc(const std::string& id, float value)
{
    if (id.empty())
        return;
    const CcParam* e = ccParamTable.find(id);
    // Unknown or unbound ids are dropped silently.
    if (!e || e->cc == CcParamTable::kUnbound)
        return;
    const int byte = ccByteForValue(*e, value);
    if (byte >= 0)
        sendControlChange(e->cc, byte);
}

void sendPadOriginCcs(float w, float h, float m, float x, float y)
{
    // The point is clamped to the area inside half a margin from each edge, then scaled to 0..1.
    // For w = 200 and m = 20: x = 10 gives 0, x = 100 gives 90/180 = 0.5, x = 190 gives 1. A pad
    // no wider than its margin gives 0.
    const float nx = w > m ? (std::clamp(x, m * 0.5f, w - m * 0.5f) - m * 0.5f) / (w - m) : 0.0f;
    const float ny = h > m ? (std::clamp(y, m * 0.5f, h - m * 0.5f) - m * 0.5f) / (h - m) : 0.0f;
    sendNormalisedOriginCcs(nx, ny);
}

void sendNormalisedOriginCcs(float normX, float normY)
{
    sendMappedCc("cc:ox", normX);
    sendMappedCc("cc:oy", normY);
}

void sendAllMappedCcs()
{
    if (!mainWindow)
        return;
    for (const auto& [id, entry] : ccParamTable.byId()) {
        // Origin entries are skipped here and sent once below from the pad's own origin, so each
        // goes out only once.
        if (entry->cc == CcParamTable::kUnbound || isPadOrigin(entry->kind))
            continue;
        if (View* widget = mainWindow->findView(id))
            sendMappedCc(id, widget->value());
    }
    if (auto* pad = dynamic_cast<XYPad*>(mainWindow->findView("pad:xy")))
        sendNormalisedOriginCcs(pad->normalisedOriginX(), pad->normalisedOriginY());
}

void applyIncomingCc(int cc, int value)
{
    // The light flashes for every message, even one that is out of range or reaches no control.
    flashMidiIn();
    if (cc < 0 || cc > 127 || !mainWindow)
        return;
    Window& window = *mainWindow;
    CcParam* entry = nullptr;
    // In learn mode the focused control takes this number, and then the value is applied too. A
    // focused control not in the table drops the message.
    if (window.midiLearn() && window.focusedView()) {
        entry = ccParamTable.find(window.focusedView()->name());
        if (!entry)
            return;
        ccParamTable.bind(*entry, cc);
    } else {
        entry = ccParamTable.holder(cc);
        if (!entry)
            return;
    }
    // An entry whose binding is still kUnbound here gets no value.
    if (entry->cc == CcParamTable::kUnbound)
        return;
    // The data byte is masked to 7 bits and scaled to 0..1: 127 gives 1.0, 64 gives about 0.504.
    const float v = float(value & 0x7F) * 0.007874016f; // 1/127

    if (isEnvelopeStage(entry->kind)) {
        // The envelope widget is found by the entry's caption, not its id.
        auto* envelope = dynamic_cast<Envelope*>(window.findView(entry->caption));
        if (!envelope)
            return;
        // All four current stages are read, so only the addressed one changes.
        float stages[4] = {envelope->attack(), envelope->decay(), envelope->sustain(), envelope->release()};
        const int stage = entry->kind & 3;
        stages[stage] = stage == 2 ? 1.0f - v : v; // sustain runs downward: 0 at the top
        envelope->setValue(stages[0], stages[1], stages[2], stages[3]);
        envelope->requestRedraw();
        return;
    }
    if (isPadOrigin(entry->kind)) {
        auto* pad = dynamic_cast<XYPad*>(window.findView("pad:xy"));
        if (!pad)
            return;
        // In the pad's normalised origin (its margin already taken off): X left to right, Y with
        // the top of the pad at 0, so a CC of 127 puts the origin at the top.
        float nx = std::clamp(pad->normalisedOriginX(), 0.0f, 1.0f);
        float ny = std::clamp(pad->normalisedOriginY(), 0.0f, 1.0f);
        // Y is flipped: CC 0 puts the origin at the bottom, ny = 1.
        if (isOriginY(entry->kind))
            ny = 1.0f - v;
        else
            nx = v;
        pad->setValue(nx, ny);
        return;
    }
    View* widget = window.findView(entry->id);
    if (!widget)
        return;
    const float u = inverted(*entry) ? 1.0f - v : v;
    const float steps = float(entry->steps);
    // u × steps is capped at max(steps − 1, 1). With steps 3, v = 1 gives 3 and is capped to 2,
    // while v = 0.5 gives 1.5. With steps 1 the value is u itself.
    widget->setValue(std::min(std::max(steps - 1.0f, 1.0f), u * steps));
}

bool IncomingCcQueue::push(int cc, int value)
{
    // Both bytes are masked to 7 bits to fit the message. A full ring drops the message and counts
    // it.
    if (_ring.push(Message{std::uint8_t(cc & 0x7F), std::uint8_t(value & 0x7F)}))
        return true;
    _dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

int IncomingCcQueue::drain()
{
    int count = 0;
    Message m;
    // Pops until the ring is empty, so a message pushed while draining is applied in the same
    // call.
    while (_ring.pop(m)) {
        applyIncomingCc(m.cc, m.value);
        ++count;
    }
    return count;
}
