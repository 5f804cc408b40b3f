// Fuzz target: random MIDI byte streams through both input queues (the host's injected queue
// and a loopback input port) into Synth::handleMidiMessage and the block render, with MIDI clock,
// start and stop driving a tempo button, and Control Change handed to the main thread's CC
// mapping (bound controls, envelope stages, the pad origin, learn mode switched on and off).
// Fails on a crash, a hang, an output sample that is not finite or beyond full scale, a tempo
// outside 60..240, a control value that is not finite, or a broken CC table.
#include "dsp/EngineRates.h"
#include "dsp/ModMatrixCells.h"
#include "dsp/Synth.h"
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/CcParams.h"
#include "ui/BPMButton.h"
#include "ui/Envelope.h"
#include "ui/Window.h"
#include "ui/XYPad.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Sink : EngineUiSink {
    int programs = 0;
    BPMButton* tempo = nullptr;
    void programChangeRequested(int) override { ++programs; }
    void clockTick(double t) override { tempo->onClockTick(t); }
    void clockStart() override { tempo->onClockStart(); }
    void clockStop() override { tempo->onClockStop(); }
    void controlChange(int, int controller, int value) override { incomingCcQueue.push(controller, value); }
};

// The controls the CC table reaches, in a window of their own.
struct CcControls {
    Window window{1024, 768};
    std::vector<std::unique_ptr<View>> views;
    CcControls()
    {
        for (int i = 0; i < ccParamCount(); ++i) {
            const std::string& id = ccParamId(i);
            if (id.find(":adsr:") != std::string::npos || id.rfind("cc:", 0) == 0)
                continue;
            add(std::make_unique<View>(ViewRect{0, 0, 10, 10}), id);
        }
        for (const char* name : {"amp:adsr", "fil:adsr", "env:adsr"})
            add(std::make_unique<Envelope>(ViewRect{0, 0, 200, 100}), name);
        add(std::make_unique<XYPad>(ViewRect{0, 0, 216, 116}), "pad:xy");
    }
    ~CcControls()
    {
        window.detachChildren();
        if (mainWindow == &window)
            mainWindow = nullptr;
    }
    void add(std::unique_ptr<View> view, const std::string& name)
    {
        view->_name = name;
        window.addChild(view.get());
        views.push_back(std::move(view));
    }
    void check() const
    {
        for (const auto& v : views)
            if (!std::isfinite(v->value()))
                std::abort();
        for (int i = 0; i < ccParamCount(); ++i) {
            const CcParam& e = ccParamTable.at(i);
            if (e.cc < 0 || e.cc > 255 || (e.cc != 255 && ccParamTable.holder(e.cc) != &e))
                std::abort();
        }
        if (ccParamTable.holder(255))
            std::abort();
    }
};

void checkTempo(const BPMButton& button)
{
    const float t = button.tempo();
    if (!(t >= 60.0f && t <= 240.0f))
        std::abort();
}

void checkBlock(const std::vector<float>& block)
{
    for (float s : block)
        if (!std::isfinite(s) || std::fabs(s) > 1.0f)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    auto synth = std::make_unique<Synth>();
    Sink sink;
    BPMButton button(ViewRect{0.0f, 0.0f, 100.0f, 40.0f});
    sink.tempo = &button;
    ModMatrixCells matrix;
    std::atomic<float> tempo{static_cast<float>(data[2]) * 2.0f}; // 0..510: outside the button's range too
    std::atomic<float> lfoSync{static_cast<float>(data[3] & 1)};
    std::atomic<float> delaySync{static_cast<float>((data[3] >> 1) & 1)};
    // Every row active: LFO, envelope, position and controls into every kind of destination.
    for (int r = 0; r < kNumModRows; ++r) {
        matrix.setCell(r, kModColumnSource, kModSourceNames[(data[3] + r) % kNumModSources]);
        matrix.setCell(r, kModColumnControl, kModControlNames[(data[2] + 3 * r) % kNumModControls]);
        matrix.setCell(r, kModColumnDestination, kModDestinationNames[(data[1] + 5 * r) % kNumModDestinations]);
        matrix.setAmounts(r, (data[0] & 0x0F) / 15.0f, (data[1] & 0x0F) / 15.0f);
    }
    EngineBinding binding;
    binding.ui = &sink;
    binding.matrix = &matrix;
    binding.tempo = &tempo;
    binding.lfoSync = &lfoSync;
    binding.delaySync = &delaySync;
    synth->bind(binding);
    synth->midiChannelIn = data[0] % 18;
    synth->setInterAppConnected(data[1] & 1);
    synth->applyMode(SynthEventSetMode::Mode::Mono, (data[1] >> 1) & 1);
    synth->applyMode(SynthEventSetMode::Mode::Legato, (data[1] >> 2) & 1);
    synth->applyMode(SynthEventSetMode::Mode::Hold, (data[1] >> 3) & 1);
    const char* const params[] = {"amp:drive", "amp:crush", "del:mix", "del:feed", "del:time", "mlfo:rate", "mlfo:shape"};
    for (size_t i = 0; i < std::size(params); ++i)
        synth->setParamFromControl(params[i], ((data[2] >> (i % 8)) & 1) ? 1.0f : 0.3f);

    auto bus = std::make_shared<LoopbackMidiBus>();
    auto in = MidiInput::createLoopback(bus);
    auto out = MidiOutput::createLoopback(bus);
    in->openVirtualPort("Tessaro [virtual]");
    out->openPort(out->findPort("Tessaro [virtual]"));
    synth->setMidiInput(in.get());

    ccParamTable.build();
    CcControls controls;
    mainWindow = &controls.window;
    for (int i = 0; i < ccParamCount(); ++i)
        assignCc(ccParamId(i), data[(i % (size - 1)) + 1] % 140 < 128 ? data[(i % (size - 1)) + 1] % 140 : 255);
    int learnToggles = 0;

    std::vector<float> block(2 * NStep);
    size_t pos = 4;
    int sinceRender = 0;
    while (pos < size) {
        // One message: a status byte and up to two data bytes as they come (stray bytes included).
        uint8_t m[3] = {data[pos], 0, 0};
        const size_t len = std::min<size_t>(3, size - pos);
        for (size_t k = 1; k < len; ++k)
            m[k] = data[pos + k];
        pos += len;
        if (m[0] & 1)
            synth->injectMidiMessage(m[0], m[1], m[2]);
        else
            out->send(m, MidiMessage::lengthForStatus(m[0]) ? MidiMessage::lengthForStatus(m[0]) : 3);
        if (m[0] == 0xF4 && learnToggles++ < 16) {
            // An undefined status byte: switch learn mode and focus one of the controls.
            controls.window.toggleMidiLearn();
            controls.window.setFocusedView(controls.views[m[1] % controls.views.size()].get());
        }
        if (++sinceRender >= 8 || (m[1] & 0x40)) {
            synth->render(block.data(), NStep);
            checkBlock(block);
            checkTempo(button);
            incomingCcQueue.drain();
            controls.check();
            sinceRender = 0;
        }
    }
    for (int b = 0; b < 4; ++b) {
        synth->render(block.data(), NStep);
        checkBlock(block);
    }
    incomingCcQueue.drain();
    controls.check();
    mainWindow = nullptr;
    return 0;
}
