// MidiEvent: what each queued event does when the engine runs it.
#include "dsp/MidiEvent.h"

#include "dsp/MidiOutSink.h"
#include "dsp/Synth.h"

#include <algorithm>

void SynthEventNoteOn::execute(Synth& synth)
{
    NoteStart n;
    n.noteId = noteId;
    n.note = note;
    n.channel = channel;
    n.touch = touch;
    n.pressure = pressure;
    n.velocity = velocity;
    n.inclination = inclination;
    n.stylus = stylus;
    synth.noteOn(n);
}

void SynthEventNoteOff::execute(Synth& synth) { synth.noteOff(noteId, channel, offFlag); }

void SynthEventNoteSlide::execute(Synth& synth)
{
    NoteRetarget to;
    to.note = note;
    to.channel = channel;
    to.pitch = pitch;
    to.touch = touch;
    to.pressure = pressure;
    to.inclination = inclination;
    to.stylus = stylus;
    synth.slideNote(noteId, to);
}

void SendMidiEventNoteOn::execute(Synth& synth)
{
    if (MidiOutSink* out = synth.midiOut())
        out->sendNoteOn(note, velocity, synth.sendDelayNow());
}

void SendMidiEventNoteOff::execute(Synth& synth)
{
    if (MidiOutSink* out = synth.midiOut())
        out->sendNoteOff(note, 0, synth.sendDelayNow());
}

void SendMidiEventPolyPressure::execute(Synth& synth)
{
    if (MidiOutSink* out = synth.midiOut())
        out->sendChannelMessage(0xA0, note, pressure, synth.sendDelayNow());
}

void SendMidiEventPolyLegato::execute(Synth& synth)
{
    // CC 84 announces the slide, then the new note, then the old note's release, 1 ms apart;
    // nothing else goes out until the transition is over.
    const std::uint64_t now = synth.hostTime();
    const std::uint64_t ms = Synth::ticksPerMs();
    std::uint64_t delay = synth.sendDelayNow();
    if (MidiOutSink* out = synth.midiOut()) {
        out->sendControlChange(84, previousNote, delay);
        delay += ms;
        out->sendNoteOn(newNote, velocity, delay);
        delay += ms;
        out->sendNoteOff(previousNote, 0, delay);
    }
    synth.nextAllowedSendTime = std::max(now, synth.nextAllowedSendTime) + 3 * ms;
}

void SynthEventSetMode::execute(Synth& synth) { synth.applyMode(mode, on); }

void SynthEventReleaseAll::execute(Synth& synth)
{
    synth.releaseAllVoices();
    synth.clearHeldNotes();
}
