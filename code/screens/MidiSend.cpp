// The interface's MIDI sends.
#include "screens/MidiSend.h"

#include "dsp/MidiEvent.h"
#include "dsp/MidiOutSink.h"
#include "dsp/Synth.h"

namespace {
// Returns the engine's MIDI output, or null when mainSynth is not set or gives none. Every send
// below checks this first and does nothing on null, so before the engine exists no send reaches
// MIDI.
MidiOutSink* output()
{
    return mainSynth ? mainSynth->midiOut() : nullptr;
}
} // namespace

void sendControlChange(int cc, int value)
{
    if (MidiOutSink* out = output())
        out->sendControlChange(cc, value, MidiOutSink::kNow);
}

void sendChannelMessage(int status, int data1, int data2)
{
    if (MidiOutSink* out = output())
        out->sendChannelMessage(status, data1, data2, MidiOutSink::kNow);
}

void sendChannelPressure(int value)
{
    if (MidiOutSink* out = output())
        out->sendChannelPressure(value, MidiOutSink::kNow);
}

void sendNoteOn(int note, int velocity)
{
    if (MidiOutSink* out = output())
        out->sendNoteOn(note, velocity, MidiOutSink::kNow);
}

void sendNoteOff(int note, int velocity)
{
    if (MidiOutSink* out = output())
        out->sendNoteOff(note, velocity, MidiOutSink::kNow);
}

// The flag is read first and nothing changes while it is clear. When it is set, the value goes out
// only if midiSendChanPressure is on. Either way the value is stored as 0 before the flag is
// cleared.
void sendPendingChannelPressure(Synth& synth)
{
    if (!synth.channelPressurePending.load())
        return;
    if (synth.midiSendChanPressure.load())
        sendChannelPressure(synth.pendingChannelPressure.load());
    synth.pendingChannelPressure.store(0);
    synth.channelPressurePending.store(false);
}

void sendPanic()
{
    // The release is posted as an event rather than applied here. Without mainSynth the two
    // Control Changes below also send nothing, because output() is null then too.
    if (mainSynth)
        mainSynth->postEvent(new SynthEventReleaseAll);
    sendControlChange(120, 0);
    sendControlChange(123, 0);
}
