// Synth: the per-block modulation work of the preamble: each voice's LFO, the four matrix rows
// and the fixed pitch-bend route into per-lane offsets, the next block's LFO rates, and the
// tempo-synced delay time. Audio thread, inside the engine lock; allocates nothing.
#include "dsp/Synth.h"

#include "dsp/EngineRates.h"
#include "dsp/ModMatrixRouting.h"
#include "dsp/TempoSync.h"

float Synth::tempo() const
{
    return clampTempo(_binding.tempo ? _binding.tempo->load(std::memory_order_relaxed) : kDefaultTempo);
}

void Synth::routeModulation(const bool freshNote[kVoices])
{
    ModMatrixRow rows[kNumModRows];
    _binding.matrix->readRows(rows);

    ModVoiceInputs inputs[kVoices];
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices[i];
        if (freshNote[i]) {
            // A fresh note's first step does not advance and uses shape 0.
            lfoRateHz[i] = 0.0f;
            lfoShape[i] = 0.0f;
        }
        ModVoiceInputs& in = inputs[i];
        in.source[kModSourceLfo] = v.lfo.tick(lfoRateHz[i] * static_cast<float>(NStep), lfoShape[i], SR);
        in.source[kModSourceMod] = v.modEnv.level;
        in.source[kModSourcePositionX] = v.padX;
        in.source[kModSourcePositionY] = v.padY;
        in.source[kModSourcePathWidth] = v.pathZ.value;
        in.control[kModControlPolyPressure] =
            polyPressureControl(v.pressure.value, v.touch.value, v.stylus, voicePressure[i]);
        in.control[kModControlVelocity] = v.velocity;
        in.control[kModControlKeyPitch] = keyPitchControl(v.currentNote);
        in.control[kModControlModWheel] = modWheelControl(voiceModulation[i], v.touch.value, v.stylus);
        in.control[kModControlPitchBend] = voiceBend[i];
        in.control[kModControlAccelX] = accelX.value;
        in.control[kModControlAccelY] = accelY.value;
        in.control[kModControlAccelZ] = accelZ.value;
        in.control[kModControlPencilAngle] = v.inclination.value;
    }

    ModOffsets offsets;
    routeModMatrix(rows, inputs, voiceBend, offsets);
    for (int d = 0; d < kMatrixSlots; ++d) {
        if (!offsets.modulated[d] || !matrixSlots[d])
            continue;
        for (int lane = 0; lane < kVoices; ++lane)
            matrixSlots[d]->addModulation(lane, offsets.offset[d][lane]);
    }
}

void Synth::updateLfoRates()
{
    const bool synced = _binding.lfoSync && _binding.lfoSync->load(std::memory_order_relaxed) != 0.0f;
    const float bpm = tempo();
    for (int i = 0; i < kVoices; ++i) {
        const float r = mlfoRate->laneValue(i);
        lfoRateHz[i] = synced ? lfoSyncRateHz(r, bpm) : lfoFreeRateHz(r);
        lfoShape[i] = mlfoShape->laneValue(i);
    }
}

void Synth::applyDelaySync()
{
    if (!_binding.delaySync || _binding.delaySync->load(std::memory_order_relaxed) == 0.0f)
        return;
    // Lane 0 jumps to the synced time with its ramp increment and counter cleared, so the ramp
    // armed by this block's parameter reset cannot pull it back toward the unsynced time.
    delTime->jumpTo(delaySyncSeconds(delTime->normalisedValue(), tempo()));
}
