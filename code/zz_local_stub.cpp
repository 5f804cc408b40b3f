/*
 * Gives both Synth members empty bodies, so neither has any effect.
 */
#include "dsp/Synth.h"
void Synth::injectMidiMessage(std::uint8_t, std::uint8_t, std::uint8_t, double) {}
void Synth::setInterAppConnected(bool) {}
