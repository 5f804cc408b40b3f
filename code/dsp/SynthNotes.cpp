// Synth note handling: the event queue, note on and off, voice allocation, hold, mono and
// legato with the held-note list.
#include "dsp/Synth.h"

#include <algorithm>
#include <mutex>

namespace {
// A glide of the sounding voice to a held note.
NoteRetarget retargetTo(const HeldNote& held, bool stylus)
{
    // The stylus flag comes from the caller rather than from the held entry: noteOff passes its
    // offFlag, while slideNote passes the entry's own flag.
    NoteRetarget to;
    to.note = held.note;
    to.channel = held.channel;
    to.pitch = held.pitch;
    to.touch = held.touch;
    to.pressure = held.pressure;
    to.inclination = held.inclination;
    to.stylus = stylus;
    return to;
}
}  // namespace

// Takes ownership of the event, which processEvents deletes after running it. _postMutex
// serialises posters and guards _overflow; _eventMutex guards eventQueue against the audio side's
// pop and is held only across queue pushes.
void Synth::postEvent(MidiEvent* event)
{
    // A null event is dropped without taking either lock.
    if (!event)
        return;
    // Lock order is _postMutex, then _eventMutex; processEvents takes only _eventMutex.
    std::lock_guard<Mutex> posting(_postMutex);
    _eventMutex.lock();
    moveOverflowLocked();
    // Behind events still waiting, so the order of posting holds.
    const bool queued = _overflowHead == _overflow.size() && eventQueue.push(event);
    _eventMutex.unlock();
    // A full queue leaves the event waiting; the next postEvent or movePostedOverflow moves it.
    if (!queued)
        _overflow.push_back(event);  // may allocate: outside the engine lock
}

// Skips _eventMutex entirely when nothing is waiting.
void Synth::movePostedOverflow()
{
    std::lock_guard<Mutex> posting(_postMutex);
    if (_overflowHead == _overflow.size())
        return;
    _eventMutex.lock();
    moveOverflowLocked();
    _eventMutex.unlock();
}

std::size_t Synth::postedOverflowCount()
{
    std::lock_guard<Mutex> posting(_postMutex);
    return _overflow.size() - _overflowHead;
}

// The caller holds both locks. Events move in order until the queue refuses one; _overflowHead
// marks the first unmoved event, so a partial drain shifts nothing.
void Synth::moveOverflowLocked()
{
    while (_overflowHead < _overflow.size() && eventQueue.push(_overflow[_overflowHead]))
        ++_overflowHead;
    if (_overflowHead == _overflow.size()) {
        _overflow.clear();  // keeps its storage
        _overflowHead = 0;
    }
}

// Pops one event at a time, holding the lock only for the pop.
void Synth::processEvents()
{
    for (;;) {
        _eventMutex.lock();
        MidiEvent* event = eventQueue.pop();
        _eventMutex.unlock();
        if (!event)
            return;
        event->execute(*this);  // outside the lock: a note start may take it
        // Every event is heap-allocated by its poster, as setHold, setMono and setLegato do.
        delete event;
    }
}

// Returns the first voice whose noteId matches, ignoring channel, or -1.
int Synth::findVoiceCarrying(int noteId) const
{
    for (int i = 0; i < kVoices; ++i) {
        if (voices[i].noteId == noteId)
            return i;
    }
    return -1;
}

// When heldNoteCount equals kHeldNoteCapacity, keep is capacity minus one, so the shift overwrites
// the last entry and the count stays at capacity.
void Synth::pushHeldNote(const HeldNote& note)
{
    // Most recent first; a full list drops its oldest entry.
    const int keep = std::min(heldNoteCount, kHeldNoteCapacity - 1);
    for (int i = keep; i > 0; --i)
        heldNotes[i] = heldNotes[i - 1];
    heldNotes[0] = note;
    heldNoteCount = keep + 1;
}

// Removes every entry with that id, so duplicates go too, and keeps the rest in order, most recent
// first.
void Synth::removeHeldNote(int noteId)
{
    int out = 0;
    for (int i = 0; i < heldNoteCount; ++i) {
        if (heldNotes[i].noteId != noteId)
            heldNotes[out++] = heldNotes[i];
    }
    heldNoteCount = out;
}

void Synth::clearHeldNotes()
{
    heldNoteCount = 0;
    latestNoteId = 0;
}

void Synth::releaseAllVoices()
{
    for (Voice& v : voices)
        v.release();
}

// Ignored while resetting is set.
void Synth::noteOn(const NoteStart& n)
{
    if (resetting.load(std::memory_order_relaxed))
        return;
    const bool isMono = mono.load(std::memory_order_relaxed);
    if (hold.load(std::memory_order_relaxed)) {
        if (!isMono) {
            // A second press of a held note releases it.
            for (Voice& v : voices) {
                // Matches by note number; a channel of -1 matches any channel.
                if (v.amp.gate && v.note == n.note && (n.channel == -1 || v.channel == n.channel)) {
                    v.release();
                    return;
                }
            }
        } else {
            // In mono with hold, each press ends whatever was held before.
            releaseAllVoices();
            clearHeldNotes();
        }
    }

    if (isMono) {
        if (legato.load(std::memory_order_relaxed)) {
            // latestNoteId is set only when the list is empty, so the voice keeps the first note's
            // id while later notes glide it.
            if (heldNoteCount == 0)
                latestNoteId = n.noteId;
            HeldNote held;
            held.noteId = n.noteId;
            held.note = n.note;
            held.channel = n.channel;
            held.pitch = static_cast<float>(n.note);
            held.touch = n.touch;
            held.pressure = n.pressure;
            held.inclination = n.inclination;
            held.stylus = n.stylus;
            pushHeldNote(held);
            // The first press leaves the count at 1 and falls through to start voice 0; a second
            // overlapping press makes it 2 and glides.
            if (heldNoteCount > 1) {
                // The sounding voice glides to the new note without restarting.
                const int index = findVoiceCarrying(latestNoteId);
                if (index >= 0) {
                    NoteRetarget to;
                    to.note = n.note;
                    to.channel = n.channel;
                    to.pitch = static_cast<float>(n.note);
                    to.touch = n.touch;
                    to.pressure = n.pressure;
                    to.inclination = n.inclination;
                    to.stylus = n.stylus;
                    voices[index].retarget(to);
                }
                return;
            }
        }
        // Mono always plays on voice 0.
        voices[0].start(n, *this);
        return;
    }
    allocateVoice(n.noteId, n.channel).start(n, *this);
}

void Synth::noteOff(int noteId, int channel, bool offFlag)
{
    // With hold on, note-offs are ignored; releases come from a second press or from turning hold
    // off.
    if (hold.load(std::memory_order_relaxed))
        return;
    if (mono.load(std::memory_order_relaxed) && legato.load(std::memory_order_relaxed)) {
        removeHeldNote(noteId);
        if (heldNoteCount > 0) {
            // Glide back to the most recent note still held.
            const int index = findVoiceCarrying(latestNoteId);
            if (index >= 0) {
                // Example: pressing A, B and C, then releasing C, glides the voice back to B, now
                // heldNotes[0].
                voices[index].retarget(retargetTo(heldNotes[0], offFlag));
            }
            return;
        }
        // The voice carries the first note's id. Press A (id 1), then B (id 2), release A, then B:
        // releasing B empties the list, so id 1 is released.
        noteId = latestNoteId;
    }
    for (Voice& v : voices) {
        if (v.noteId == noteId && (channel == -1 || v.channel == channel))
            v.release();
    }
}

// In legato, a slide updates the stored entry, but the voice follows heldNotes[0], so sliding an
// older held note does not move the sound.
void Synth::slideNote(int noteId, const NoteRetarget& to)
{
    if (mono.load(std::memory_order_relaxed) && legato.load(std::memory_order_relaxed)) {
        for (int i = 0; i < heldNoteCount; ++i) {
            HeldNote& h = heldNotes[i];
            if (h.noteId != noteId)
                continue;
            h.note = to.note;
            h.channel = to.channel;
            h.pitch = to.pitch;
            h.touch = to.touch;
            h.pressure = to.pressure;
            h.inclination = to.inclination;
            h.stylus = to.stylus;
            break;
        }
        const int index = findVoiceCarrying(latestNoteId);
        if (index >= 0 && heldNoteCount > 0) {
            voices[index].retarget(retargetTo(heldNotes[0], heldNotes[0].stylus));
        }
        return;
    }
    const int index = findVoiceCarrying(noteId);
    if (index >= 0)
        voices[index].retarget(to);
}

Voice& Synth::allocateVoice(int noteId, int channel)
{
    // A repeated note id restarts its own voice, sounding or not.
    for (Voice& v : voices) {
        // A channel of -1 matches any channel.
        if (v.noteId == noteId && (channel == -1 || v.channel == channel))
            return v;
    }
    // Oldest first; the first free voice, else the quietest (the older on equal levels).
    Voice* order[kVoices];
    for (int i = 0; i < kVoices; ++i)
        order[i] = &voices[i];
    // Stable insertion sort: std::stable_sort may take a temporary heap buffer, and this
    // runs on the audio thread.
    for (int i = 1; i < kVoices; ++i) {
        Voice* moving = order[i];
        int j = i;
        for (; j > 0 && moving->startTime < order[j - 1]->startTime; --j)
            order[j] = order[j - 1];
        order[j] = moving;
    }
    for (Voice* v : order) {
        if (!v->amp.gate)
            return *v;
    }
    // A strict less-than keeps the earlier voice on equal levels.
    Voice* quietest = order[0];
    for (Voice* v : order) {
        if (v->amp.level < quietest->amp.level)
            quietest = v;
    }
    return *quietest;
}

void Synth::setHold(bool on)
{
    auto* event = new SynthEventSetMode;
    event->mode = SynthEventSetMode::Mode::Hold;
    event->on = on;
    postEvent(event);
    // The UI hears of the change at once, before the queued event applies it.
    if (_binding.ui)
        _binding.ui->holdChanged(on);
}

void Synth::setMono(bool on)
{
    auto* event = new SynthEventSetMode;
    event->mode = SynthEventSetMode::Mode::Mono;
    event->on = on;
    postEvent(event);
}

void Synth::setLegato(bool on)
{
    auto* event = new SynthEventSetMode;
    event->mode = SynthEventSetMode::Mode::Legato;
    event->on = on;
    postEvent(event);
}

// Mono and legato changes release every voice and clear the list even when the value does not
// change; hold does so only when turned off.
void Synth::applyMode(SynthEventSetMode::Mode mode, bool on)
{
    switch (mode) {
    case SynthEventSetMode::Mode::Hold:
        hold.store(on, std::memory_order_relaxed);
        if (!on) {
            releaseAllVoices();
            clearHeldNotes();
        }
        break;
    case SynthEventSetMode::Mode::Mono:
        releaseAllVoices();
        clearHeldNotes();
        mono.store(on, std::memory_order_relaxed);
        break;
    case SynthEventSetMode::Mode::Legato:
        releaseAllVoices();
        clearHeldNotes();
        legato.store(on, std::memory_order_relaxed);
        break;
    }
}
