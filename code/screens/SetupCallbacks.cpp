// The setup page's widget callbacks.
#include "screens/SetupCallbacks.h"

#include "dsp/EngineRates.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "gfx/Layout.h"
#include "patches/Configuration.h"
#include "platform/MidiOutput.h"
#include "screens/MidiPorts.h"
#include "screens/MidiSend.h"
#include "screens/PageHooks.h"
#include "ui/ScaleSlider.h"
#include "ui/Window.h"

#include <cmath>

// Null until the setup page's builder fills them; setupTabCallback skips any null sub-page.
View* setupSubPages[kSetupSubPages] = {};
View* setupTabButtons[kSetupSubPages] = {};

namespace {

// Index i of each table is row i of the matching chooser on the setup page, so the two orders must
// stay the same.
constexpr int kSampleRates[] = {44100, 48000, 88200, 96000};
constexpr int kBufferSizes[] = {128, 256, 512, 1024};

// A list widget's value as a row index; -1 for anything that is not a number.
int indexOf(const View* view)
{
    const float v = view ? view->value() : -1.0f;
    // The magnitude bound keeps the conversion to int in range; it truncates, so 2.7 gives row 2
    // and -0.5 gives 0, while NaN and infinities give -1.
    return std::isfinite(v) && std::fabs(v) < 1e9f ? int(v) : -1;
}

bool on(const View* view)
{
    // Any non-zero value counts, negative values and NaN included, since NaN compares unequal to
    // zero.
    return view && view->value() != 0.0f;
}

bool positive(const View* view)
{
    // Unlike on, a negative value or NaN counts as off.
    return view && view->value() > 0.0f;
}

void releaseVoices()
{
    if (mainSynth)
        mainSynth->postEvent(new SynthEventReleaseAll);
}

void save()
{
    SaveConfiguration();
}

void resetAudio()
{
    if (pageHooks.resetAudio)
        pageHooks.resetAudio();
}

} // namespace

int sampleRateForIndex(int index)
{
    return index >= 0 && index < int(std::size(kSampleRates)) ? kSampleRates[index] : kSampleRates[0];
}

int bufferSizeForIndex(int index)
{
    return index >= 0 && index < int(std::size(kBufferSizes)) ? kBufferSizes[index] : kBufferSizes[1];
}

void midiChannelInCallback(View* view, const std::string&)
{
    // A channel from a damaged file or list falls back to Omni.
    const int channel = indexOf(view);
    // The input list reads Omni, 1 to 16, MPE, so rows 0..17 are kept as they are; the global is
    // set first and then copied to the engine.
    midiChanIn = channel >= 0 && channel <= 17 ? channel : 0;
    if (mainSynth)
        mainSynth->midiChannelIn.store(midiChanIn);
    save();
}

void midiChannelOutCallback(View* view, const std::string&)
{
    // Channel 16 and above would turn every status byte into another message type.
    const int channel = indexOf(view);
    // Row 0 of the output list shows channel 1, so the stored channel is zero-based.
    midiChanOut = channel >= 0 && channel <= 15 ? channel : 0;
    if (midiOut)
        midiOut->setChannel(midiChanOut);
    save();
}

void sendVelocityCallback(View* view, const std::string&)
{
    const bool send = on(view);
    if (mainSynth)
        mainSynth->midiSendVel.store(send);
    if (midiOut)
        midiOut->setSendVelocity(send);
    save();
}

void sendChannelPressureCallback(View* view, const std::string&)
{
    if (mainSynth)
        mainSynth->midiSendChanPressure.store(on(view));
    save();
}

void sendPolyPressureCallback(View* view, const std::string&)
{
    if (mainSynth)
        mainSynth->midiSendPolyPressure.store(on(view));
    save();
}

void bendFromPresetCallback(View* view, const std::string&)
{
    if (mainSynth)
        mainSynth->loadPitchBendFromPreset.store(on(view));
    save();
}

void bendRangeCallback(View* view, const std::string&)
{
    // The row index itself is passed on, not the semitones it shows: row 6 of the bend list reads
    // 12, and a non-number value passes -1.
    if (mainSynth)
        mainSynth->setBendRange(indexOf(view));
    save();
}

void backgroundAudioCallback(View* view, const std::string&)
{
    if (pageHooks.setBackgroundAudio)
        pageHooks.setBackgroundAudio(on(view));
    save();
}

void scopeCallback(View* view, const std::string&)
{
    scopeEnabled = positive(view);
    save();
}

void beepCallback(View* view, const std::string&)
{
    beepEnabled = positive(view);
    save();
}

void sampleRateCallback(View* view, const std::string&)
{
    // Index 1 gives 48000 Hz; the -1 of a non-number value gives 44100. The preference is set
    // before the reset hook runs.
    preferredSampleRate = sampleRateForIndex(indexOf(view));
    resetAudio();
    save();
}

void bufferSizeCallback(View* view, const std::string&)
{
    // A non-number value gives -1 and so 256 frames, the second entry.
    preferredBufferSize = bufferSizeForIndex(indexOf(view));
    resetAudio();
    save();
}

void mapCcsCallback(View*, const std::string&)
{
    if (mainWindow)
        mainWindow->toggleMidiLearn();
    save();
}

void setupTabCallback(View* view, const std::string&)
{
    // Only the sub-page whose tab button is the tapped view becomes visible; a view that is none
    // of the buttons hides all four.
    for (int k = 0; k < kSetupSubPages; ++k)
        if (setupSubPages[k])
            setupSubPages[k]->setAlpha(setupTabButtons[k] == view ? 1.0f : 0.0f);
    save();
}

void toggleModStrips(View*, const std::string&)
{
    if (!mainWindow)
        return;
    View* pitch = mainWindow->findView("pit");
    View* modulation = mainWindow->findView("mod");
    View* strips = mainWindow->findView("mod:strips");
    auto* keyboard = dynamic_cast<ScaleSlider*>(mainWindow->findView("scl:top"));
    // Whether the strips show is read from "pit" alone; when "pit" is missing, all three views are
    // set visible.
    const bool shown = pitch && pitch->alpha() != 0.0f;
    for (View* v : {pitch, modulation, strips})
        if (v)
            v->setAlpha(shown ? 0.0f : 1.0f);
    if (keyboard) {
        if (const Layout* layout = Layout::instance()) {
            // Rect 81 when the strips are being hidden, 82 when they are shown; fitKeyRange then
            // fits the keys to the new frame.
            const LayoutRect r = layout->rect(shown ? 81 : 82);
            keyboard->_frame = ViewRect{r.x, r.y, r.width, r.height};
        }
        keyboard->fitKeyRange();
    }
    save();
}

void panicCallback(View*, const std::string&)
{
    sendPanic();
}

void viewManualCallback(View*, const std::string&)
{
    // Sounding voices are released through an engine event before the manual opens.
    releaseVoices();
    if (pageHooks.openManual)
        pageHooks.openManual();
}

void refreshPortsCallback(View*, const std::string&)
{
    refreshMidiPorts();
}

void bluetoothMidiCallback(View*, const std::string&)
{
    if (pageHooks.configureBluetoothMidi)
        pageHooks.configureBluetoothMidi();
}
