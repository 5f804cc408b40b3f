// Synth: MIDI input. The two queues (the host's injected messages and the input port) are
// drained at the start of each block on the audio thread, before the engine lock, and each
// message is applied here: channel filter (Omni, 1..16, MPE), notes and legato slides, RPN
// bend range, controllers, pressures, bend, clock, start, stop and program change.
//
// What reaches widgets goes through the binding's EngineUiSink; a program change is only
// recorded there (the main thread loads the preset), never loaded on the audio thread.
#include "dsp/Synth.h"

void Synth::injectMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double timestamp)
{
    injectedMidi.push(MidiMessage(status, data1, data2, timestamp));
}

void Synth::setInterAppConnected(bool connected)
{
    interAppConnected.store(connected, std::memory_order_relaxed);
}

double Synth::nextMidiMessage(std::uint8_t bytes[3])
{
    MidiMessage m;
    bool have = false;
    if (interAppConnected.load(std::memory_order_relaxed))
        have = injectedMidi.pop(m); // checks for emptiness under the queue's own mutex
    if (!have && _midiInput) {
        if (_portBatchPosition >= _portBatchCount) {
            _portBatchCount = _midiInput->readMessages(_portBatch, kPortBatch);
            _portBatchPosition = 0;
        }
        if (_portBatchPosition < _portBatchCount) {
            m = _portBatch[_portBatchPosition++];
            have = true;
        }
    }
    if (!have)
        return -1.0;
    bytes[0] = m.status;
    bytes[1] = m.data1;
    bytes[2] = m.data2;
    // A message must not pass for "no message": a port time stamp is never below 0.
    return m.timestamp < 0.0 ? 0.0 : m.timestamp;
}

void Synth::applyReleaseBeforeInput()
{
    if (!_releaseBeforeInput.load(std::memory_order_acquire) || !_releaseBeforeInput.exchange(false))
        return;
    releaseAllVoices();
    clearHeldNotes();
}

void Synth::pollMidiInput()
{
    // A port replaced since the last block: its notes end before anything is read.
    applyReleaseBeforeInput();
    // Bounded, so that a sender flooding faster than a block drains cannot hold the audio thread.
    for (int i = 0; i < kMaxMidiPerBlock; ++i) {
        std::uint8_t bytes[3] = {0, 0, 0};
        const double t = nextMidiMessage(bytes);
        if (t <= -1.0)
            break;
        // A port replaced while this block reads: the message may be the new port's first,
        // so the release goes before it, never after.
        applyReleaseBeforeInput();
        handleMidiMessage(bytes, t);
    }
}

void Synth::setBendRange(int index)
{
    bendRangeIndex.store(index, std::memory_order_relaxed);
    rpnBendRange.store(0.0f, std::memory_order_relaxed);
}

void Synth::applyRpnBendRange()
{
    if (!rpn.selectsBendRange())
        return;
    if (rpnBendRange.load(std::memory_order_relaxed) == 0.0f && _binding.ui)
        _binding.ui->bendRangeFromRpn(); // "setup:bend" shows "RPN"
    rpnBendRange.store(rpn.bendRangeSemitones(), std::memory_order_relaxed);
}

namespace {
constexpr float kInv127 = 1.0f / 127.0f;

// The first voice on channel c (0..3), or -1.
int firstVoiceOnChannel(const Voice* voices, int count, int channel)
{
    for (int i = 0; i < count; ++i)
        if (voices[i].channel == channel)
            return i;
    return -1;
}
} // namespace

void Synth::handleMidiMessage(const std::uint8_t bytes[3], double timestamp)
{
    if (timestamp == -1.0)
        return;
    const std::uint8_t status = bytes[0];
    const std::uint8_t data1 = bytes[1];
    const std::uint8_t data2 = bytes[2];
    const int channel = (status & 0x0F) + 1;
    const int kind = status & 0xF0;
    const int setting = midiChannelIn.load(std::memory_order_relaxed);
    const bool mpe = setting == kMidiChannelMpe;
    EngineUiSink* ui = _binding.ui;

    if (!midiMessagePasses(status, setting))
        return;
    if (ui)
        ui->midiInActivity();

    if (status == 0xF8) {
        if (ui)
            ui->clockTick(timestamp);
        return;
    }
    if (status == 0xFA || status == 0xFC) {
        resetting.store(true, std::memory_order_relaxed);
        releaseAllVoices();
        clearHeldNotes();
        resetting.store(false, std::memory_order_relaxed);
        if (ui) {
            if (status == 0xFA)
                ui->clockStart();
            else
                ui->clockStop();
        }
        return;
    }
    if (status >= 0xF0)
        return; // other system messages are ignored

    switch (kind) {
    case 0xB0: {
        const int controller = data1;
        const int value = data2;
        switch (rpn.controlChange(data1, data2)) {
        case RpnRegisters::Result::DataEntry:
            applyRpnBendRange();
            return;
        case RpnRegisters::Result::Consumed:
            return;
        case RpnRegisters::Result::NotRpn:
            break;
        }
        if (controller == 84) {
            pendingSlideNote = value;
            return;
        }
        if (controller == 120) {
            releaseAllVoices();
            clearHeldNotes();
            return;
        }
        if (!(controller == 74 && mpe) && ui)
            ui->controlChange(channel, controller, value);
        if (controller == 74 && mpe) {
            OnePole& wheel = channelModWheel[channel - 1];
            wheel.target = value * kInv127;
            bool voiceOnChannel = false;
            for (const Voice& v : voices)
                voiceOnChannel = voiceOnChannel || (v.channel == channel && v.noteId != 0);
            if (!voiceOnChannel)
                wheel.value = wheel.target; // a new note starts from it without gliding
        } else if (controller == 1) {
            for (OnePole& wheel : channelModWheel)
                wheel.target = value * kInv127;
        }
        return;
    }
    case 0xD0: {
        const float p = data1 * kInv127;
        OnePole& pressure = channelPressure[channel - 1];
        if (!mpe) {
            pressure.target = p;
            return;
        }
        pressure.value = pressure.target = 0.0f;
        const int v = firstVoiceOnChannel(voices, kVoices, channel);
        if (v >= 0 && voices[v].noteId != 0)
            voices[v].pressure.target = p;
        return;
    }
    case 0xE0: {
        const float b = pitchBendFromData(data1, data2);
        if (!mpe) {
            for (OnePole& bend : channelPitchBend)
                bend.target = b;
            return;
        }
        OnePole& bend = channelPitchBend[channel - 1];
        const int v = firstVoiceOnChannel(voices, kVoices, channel);
        if (v >= 0 && voices[v].noteId != 0)
            bend.target = b;
        else
            bend.value = bend.target = b;
        return;
    }
    case 0x80:
        if (pendingSlideNote != data1)
            noteOff(data1, channel, false);
        pendingSlideNote = -1;
        return;
    case 0x90: {
        const int note = data1;
        if (pendingSlideNote >= 1) {
            const int slideId = pendingSlideNote;
            pendingSlideNote = -1;
            for (Voice& v : voices) {
                if (v.noteId != slideId)
                    continue;
                NoteRetarget to;
                to.note = note;
                to.channel = channel;
                to.pitch = static_cast<float>(note);
                to.touch = v.touch.value;
                to.pressure = v.pressure.value;
                to.inclination = v.inclination.value;
                to.stylus = false;
                v.retarget(to);
                v.noteId = note;
                // Keep the mono legato bookkeeping on the new id, or the note offs that follow
                // would look for the old one and leave the voice sounding.
                if (latestNoteId == slideId)
                    latestNoteId = note;
                for (int h = 0; h < heldNoteCount; ++h) {
                    if (heldNotes[h].noteId != slideId)
                        continue;
                    heldNotes[h].noteId = note;
                    heldNotes[h].note = note;
                    heldNotes[h].channel = channel;
                    heldNotes[h].pitch = static_cast<float>(note);
                }
                return;
            }
            // No voice carries the announced note (it ended meanwhile): play the note as usual.
        }
        if (data2 == 0) {
            noteOff(note, channel, false);
            return;
        }
        NoteStart n;
        n.noteId = note;
        n.note = note;
        n.channel = channel;
        n.touch = 0.0f;
        n.pressure = mpe ? channelPressure[channel - 1].value : data2 * kInv127;
        n.velocity = data2 * kInv127;
        n.inclination = 0.0f;
        n.stylus = false;
        noteOn(n);
        return;
    }
    case 0xA0:
        for (Voice& v : voices) {
            if (v.noteId == data1 && v.channel == channel && v.noteId != 0) {
                v.pressure.target = data2 * kInv127;
                break;
            }
        }
        return;
    case 0xC0:
        if (ui)
            ui->programChangeRequested(data1);
        return;
    default:
        return;
    }
}
