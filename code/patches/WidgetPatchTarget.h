// The patch applied to the app's own widgets and engine: every step of applyPatch reaches a
// widget found by name in the window (its setValue runs the callback, so the engine follows)
// or one of the engine's fields. A widget that is missing is skipped. Main thread.
#pragma once

#include "patches/PatchTarget.h"

class Synth;
class Window;

class WidgetPatchTarget : public PatchTarget {
public:
    WidgetPatchTarget(Window& window, Synth& synth) : _window(window), _synth(synth) {}

    bool scaleLocked() const override;
    bool pitchBendFromPreset() const override;
    int keyCount() const override;

    void resetBeforeApply() override;
    void setTimbreNames(const std::string (&names)[kPatchTimbres]) override;
    void setTempo(float bpm) override;
    void setControl(const char* name, float value) override;
    void setPitchBendRange(int index) override;
    void setXy(const std::optional<PatchPoint>& origin, const std::vector<PatchPathPoint>& path) override;
    void setLegato(bool on) override;
    void setScale(const int (&notes)[12], int firstKey, int endKey, bool keyRangeValid) override;
    void setEnvelope(int which, const float (&stages)[4]) override;
    void setLfoKeyTrigger(bool on) override;
    void setMatrixRow(int row, const PatchMatrixRow& cells) override;
    void loadTimbres() override;
    void resetTrails() override;
    void sendMappedCcs() override;

    // Sends every bound control's value as its CC. Null until the CC table installs it
    // (buildCcParams, screens/CcParams.h): then nothing is sent.
    using MappedCcSender = void (*)();
    static MappedCcSender sendAllMappedCcs;

private:
    Window& _window;
    Synth& _synth;
};
