// MidiEvent: what each queued event does when the engine runs it.
#include "dsp/MidiEvent.h"

#include "dsp/MidiOutSink.h"
#include "dsp/Synth.h"

#include <cstdint>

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
        out->sendNoteOn(note, velocity, synth.sendDueNow());
}

void SendMidiEventNoteOff::execute(Synth& synth)
{
    if (MidiOutSink* out = synth.midiOut())
        out->sendNoteOff(note, 0, synth.sendDueNow());
}

void SendMidiEventPolyPressure::execute(Synth& synth)
{
    if (MidiOutSink* out = synth.midiOut())
        out->sendChannelMessage(0xA0, note, pressure, synth.sendDueNow());
}

void SendMidiEventPolyLegato::execute(Synth& synth)
{
    // CC 84 announces the slide, then the new note, then the old note's release, 1 ms apart;
    // nothing else goes out until the transition is over. One clock reading gives all three
    // their due times and the end of the transition, so a later send cannot fall due between
    // them however long this thread is held up before or between the sends.
    const std::uint64_t ms = Synth::ticksPerMs();
    const std::uint64_t start = synth.sendDueNow();
    if (MidiOutSink* out = synth.midiOut()) {
        out->sendControlChange(84, previousNote, start);
        out->sendNoteOn(newNote, velocity, start + ms);
        out->sendNoteOff(previousNote, 0, start + 2 * ms);
    }
    synth.nextAllowedSendTime = start + 3 * ms;
}

void SynthEventSetMode::execute(Synth& synth) { synth.applyMode(mode, on); }

void SynthEventReleaseAll::execute(Synth& synth)
{
    synth.releaseAllVoices();
    synth.clearHeldNotes();
}
