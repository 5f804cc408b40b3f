// The interface's MIDI sends: Control Change, a three-byte channel message, channel pressure,
// note on and note off, each on the output channel ("chanOut") through the engine's MIDI output
// (mainSynth->midiOut(), the MidiOutput in the app). The output adds the channel, applies the
// "send velocity" rule and flashes the MIDI-out light; without an output nothing is sent.
//
// Main thread (knobs, wheels, panic, the frame loop). The engine's own note sends go to the
// output directly from the audio thread.
#pragma once

class Synth;

void sendControlChange(int cc, int value);
void sendChannelMessage(int status, int data1, int data2);
void sendChannelPressure(int value);
void sendNoteOn(int note, int velocity);
void sendNoteOff(int note, int velocity);

// Once per drawn frame: the keyboard's pending channel pressure goes out when "setup:chan" is on;
// the pending value and flag are cleared either way.
void sendPendingChannelPressure(Synth& synth);

// Panic: every voice released (queued for the engine), then All Sound Off (CC 120) and All Notes
// Off (CC 123) sent with value 0.
void sendPanic();
