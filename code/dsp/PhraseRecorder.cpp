// Phrase recorder: the RECORD module's looper.
#include "dsp/PhraseRecorder.h"

#include "dsp/CountIn.h"
#include "dsp/EngineRates.h"
#include "dsp/wavFile.h"
#include "util/OptionalLock.h"
#include "util/Prefault.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <exception>

PhraseRecorder* mainPhraseRecorder = nullptr;

namespace {
using FrameBuffer = std::unique_ptr<float[], PhraseRecorder::FreeFrames>;

FrameBuffer zeroedFrames(int frames)
{
    // calloc returns zeroed memory. Two floats per frame hold interleaved stereo, and at least one
    // frame is allocated even for 0 or negative counts. A failure throws, like new.
    void* p = std::calloc(size_t(std::max(frames, 1)) * 2, sizeof(float));
    if (!p)
        throw std::bad_alloc();
    return FrameBuffer(static_cast<float*>(p));
}
}  // namespace

void PhraseRecorder::FreeFrames::operator()(float* p) const { std::free(p); }

// With the default tempo of 120, updateBeatLength makes the half beat a quarter second: SR / 4
// frames.
PhraseRecorder::PhraseRecorder() : _buffer(zeroedFrames(recorderFrames)), _capacity(recorderFrames)
{
    updateBeatLength();
}

PhraseRecorder::~PhraseRecorder() = default;

void PhraseRecorder::applyTempo(float bpm)
{
    OptionalLock lock(_engineLock);  // the audio thread counts with the beat length
    // Zero, negative, NaN or infinite tempos keep the old tempo. The beat length is recomputed
    // anyway, which picks up a changed SR.
    if (bpm > 0.0f && std::isfinite(bpm))
        _tempo = bpm;
    updateBeatLength();
}

// 30 / tempo seconds is half a beat. At 120 BPM and SR 44100 this gives int(0.25 x 44100) = 11025
// frames. The division is safe because _tempo only ever holds a positive finite value.
void PhraseRecorder::updateBeatLength() { halfBeat = int(30.0f / _tempo * SR); }

// Overdub and the buffer's samples are left as they are. Only the lengths, the position and the
// state reset.
void PhraseRecorder::emptyLocked()
{
    _state.store(kStopped);
    setGainTarget(0.0f);
    _playLength.store(0);
    _recorded.store(0);
    _position.store(0);
}

void PhraseRecorder::resize()
{
    // Allocating before taking the lock keeps calloc off the audio thread's wait. If it throws,
    // nothing has changed yet.
    FrameBuffer fresh = zeroedFrames(recorderFrames);
    {
        OptionalLock lock(_engineLock);
        emptyLocked();
        _buffer.swap(fresh);
        _capacity = recorderFrames;
    }
    // `fresh` now holds the old buffer: freed here, after the audio thread let go of it.
    fresh.reset();
    // Only the host triggers go off; the panel toggles are not touched.
    if (_panel) {
        _panel->hostPlay(false);
        _panel->hostRecord(false);
    }
}

// A press while recording ends the take: its length is the frames written so far. A press in any
// other state (stopped, playing or already armed) re-arms and drops the current loop length.
// Overdub is turned on in both cases.
int PhraseRecorder::toggleRecord()
{
    bool ended = false;
    {
        OptionalLock lock(_engineLock);
        _overdub.store(true);
        if (_state.load() == kRecording) {
            _state.store(kPlaying);
            _playLength.store(_position.load());
            _position.store(0);
            setGainTarget(1.0f);
            ended = true;
        } else {
            _state.store(kArmed);
            _playLength.store(0);
            _recorded.store(0);
            _position.store(0);
            armedBeat = 0;
            halfBeatCounter = 0;
            // Recomputed so the count-in uses the current tempo and SR.
            updateBeatLength();
        }
    }
    // Panel and count-in calls come after the lock is released, so a toggle callback that
    // re-enters here cannot deadlock.
    if (ended) {
        if (_countIn)
            _countIn->stop();
        _blink.store(0);
        if (_panel) {
            _panel->show(RecorderPanel::kPlay, true);
            _panel->show(RecorderPanel::kRecord, false);
            _panel->show(RecorderPanel::kOverdub, true);
            _panel->hostPlay(true);
            _panel->hostRecord(false);
        }
        return 0;
    }
    // The buffer's pages stay unmapped until a take needs them (calloc): give them memory now,
    // so the audio thread's first write to each page takes no fault.
    prefaultForWriting(_buffer.get(), size_t(_capacity) * 2 * sizeof(float));
    if (_panel) {
        _panel->show(RecorderPanel::kPlay, false);
        _panel->show(RecorderPanel::kOverdub, false);
        _panel->hostPlay(false);
        _panel->hostRecord(true);
    }
    return 1;
}

// Playing goes to stopped with the gain fading out. Every other state, armed and recording
// included, goes to playing from frame 0 with whatever play length is set.
void PhraseRecorder::togglePlay()
{
    bool wasPlaying;
    {
        OptionalLock lock(_engineLock);
        wasPlaying = _state.load() == kPlaying;
        if (wasPlaying) {
            _state.store(kStopped);  // the loop keeps cycling silently while the gain fades
            setGainTarget(0.0f);
        } else {
            _state.store(kPlaying);
            _position.store(0);
            setGainTarget(1.0f);
        }
    }
    _blink.store(0);
    if (!_panel)
        return;
    if (wasPlaying) {
        _panel->hostPlay(false);
        _panel->hostRecord(false);
        // set fires the overdub toggle's callback, unlike show.
        _panel->set(RecorderPanel::kOverdub, false);
    } else {
        _panel->show(RecorderPanel::kRecord, false);
        _panel->hostRecord(false);
        _panel->hostPlay(true);
    }
}

// The lengths are cleared first under the lock, so the audio thread has nothing to play or record
// while the panel is updated. The state is stopped in a second hold of the lock.
void PhraseRecorder::stop()
{
    {
        OptionalLock lock(_engineLock);
        _position.store(0);
        _playLength.store(0);
        _recorded.store(0);
    }
    _blink.store(0);
    // A pending full request is dropped, so the next display frame does not end a recording that
    // is already stopped.
    _fullRequest.store(false);
    // The toggles go off through their callbacks before the state is stopped: the play
    // toggle's callback toggles play, and would start a stopped recorder again.
    if (_panel) {
        for (RecorderPanel::Control t : {RecorderPanel::kPlay, RecorderPanel::kRecord, RecorderPanel::kOverdub}) {
            if (_panel->value(t) != 0.0f)
                _panel->set(t, false);
        }
    }
    {
        OptionalLock lock(_engineLock);
        _state.store(kStopped);
    }
    if (!_panel)
        return;
    _panel->hostPlay(false);
    _panel->hostRecord(false);
}

void PhraseRecorder::setLoop(bool on)
{
    _overdub.store(on);
    if (!_panel)
        return;
    // The toggle is set only when its shown state differs, so its callback fires only on a real
    // change.
    if ((_panel->value(RecorderPanel::kOverdub) > 0.0f) != on)
        _panel->set(RecorderPanel::kOverdub, on);
    _panel->hostOverdub(on);
}

int PhraseRecorder::loadWav(const std::string& path)
{
    // The fopen probe turns a missing or unreadable file into -1 before the WAV reader is built.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe)
        return -1;
    std::fclose(probe);
    try {
        WavReadFile wav(path);
        const int channels = wav.channelCount();
        // The format is checked before the loop is emptied, so a rejected file leaves the current
        // loop in place.
        if (wav.bitsPerSample() != 16 || (channels != 1 && channels != 2))
            return -1;
        // Nothing reads or writes the loop while it is filled: stopped with no length.
        float* buffer;
        int capacity;
        {
            OptionalLock lock(_engineLock);
            emptyLocked();
            buffer = _buffer.get();
            capacity = _capacity;
        }
        _blink.store(0);
        // The load is cut to the capacity: a file longer than the buffer fills it and the rest is
        // not read.
        const int wanted = std::min(wav.frameCount(), capacity);
        int frames = 0;
        if (channels == 2) {
            // A stereo file is read straight into the interleaved buffer. The count is in samples
            // and is halved to frames; a negative result counts as 0.
            frames = std::max(wav.readFloats(buffer, wanted * 2), 0) / 2;
        } else {
            // A mono file is read in stack chunks of 4096 samples, and each sample is copied to
            // both channels.
            float chunk[4096];
            while (frames < wanted) {
                const int got = wav.readFloats(chunk, std::min(wanted - frames, 4096));
                if (got <= 0)
                    break;
                for (int i = 0; i < got; ++i) {
                    buffer[2 * (frames + i)] = chunk[i];
                    buffer[2 * (frames + i) + 1] = chunk[i];
                }
                frames += got;
            }
        }
        {
            // The length is published last, under the lock, so the audio thread sees a playable
            // loop only once the data is in. The state stays stopped with gain target 0.
            OptionalLock lock(_engineLock);
            _playLength.store(frames);
            _position.store(0);
        }
        return frames;
    } catch (const std::exception& e) {
        std::printf("PhraseRecorder: %s\n", e.what());
        return -1;
    }
}

bool PhraseRecorder::exportLoop(const std::string& path, int sampleRate, std::string* error)
{
    const int length = playLength();
    if (length <= 0)
        return false;
    try {
        WavOutFile out(path, sampleRate, 16, 2);
        constexpr int kPiece = 16384;  // frames copied per hold of the lock
        float piece[2 * kPiece];
        // Each piece holds the lock only for one copy. Example: 100000 frames go out in 7 pieces,
        // the last one 1696 frames. The file write runs outside the lock.
        for (int done = 0; done < length; done += kPiece) {
            const int n = std::min(kPiece, length - done);
            {
                OptionalLock lock(_engineLock);
                std::copy(_buffer.get() + 2 * done, _buffer.get() + 2 * (done + n), piece);
            }
            out.writeFloats(piece, 2 * n);
        }
        out.close();  // the last samples reach the file here, or the export fails
        return true;
    } catch (const std::exception& e) {
        std::printf("PhraseRecorder: %s\n", e.what());
        if (error)
            *error = "cannot write '" + path + "': " + wavWriteReason(e);
        return false;
    }
}

void PhraseRecorder::process(float frame[2])
{
    const int state = _state.load(std::memory_order_relaxed);
    float* const buffer = _buffer.get();
    // While armed or recording, halfBeatCounter runs 0..2h, so a beat is 2h + 1 frames. The blink
    // shows picture 1 in the first half and 2 in the second.
    if (state == kArmed || state == kRecording) {
        const int n = halfBeatCounter;
        const int h = halfBeat;
        _blink.store(n < h ? 1 : 2, std::memory_order_relaxed);
        if (state == kArmed) {
            // At the start of each beat, armedBeat counts up. When its old value reaches
            // beatsBeforeRecording, recording begins. With 4, the first four beats only blink, and
            // recording starts on the fifth beat's first frame.
            if (n < h && n == 0) {
                const int before = armedBeat++;
                if (before >= beatsBeforeRecording) {
                    _state.store(kRecording, std::memory_order_relaxed);
                    armedBeat = 0;
                }
            }
            halfBeatCounter = n < 2 * h ? n + 1 : 0;
        } else {
            halfBeatCounter = n + 1;
            // While recording, the counter keeps the blink going, and armedBeat counts the
            // recorded beats.
            if (n >= 2 * h) {
                halfBeatCounter = 0;
                ++armedBeat;
            }
            const int pos = _position.load(std::memory_order_relaxed);
            // Once the buffer is full, further frames are dropped. The full request is raised on
            // the last frame that fits, and the main thread then ends the take.
            if (pos < _capacity) {
                buffer[2 * pos] = frame[0];
                buffer[2 * pos + 1] = frame[1];
                _position.store(pos + 1, std::memory_order_relaxed);
                _recorded.store(pos + 1, std::memory_order_relaxed);
                if (pos + 1 >= _capacity)
                    _fullRequest.store(true, std::memory_order_relaxed);
            }
        }
    } else {
        // This branch covers playing and stopped, so a stopped loop keeps cycling while its gain
        // fades.
        const int length = std::min(_playLength.load(std::memory_order_relaxed), _capacity);
        if (length > 0) {
            int pos = _position.load(std::memory_order_relaxed);
            // A position outside the loop, for example after a shorter file was loaded, restarts
            // at frame 0.
            if (pos >= length || pos < 0)
                pos = 0;
            const float left = frame[0] + gain * buffer[2 * pos];
            const float right = frame[1] + gain * buffer[2 * pos + 1];
            // With overdub on, the mix of live signal and loop is written back, so each pass
            // layers the live input onto the loop.
            if (_overdub.load(std::memory_order_relaxed)) {
                buffer[2 * pos] = left;
                buffer[2 * pos + 1] = right;
            }
            frame[0] = left;
            frame[1] = right;
            ++pos;
            _position.store(pos >= length ? 0 : pos, std::memory_order_relaxed);
        }
    }
    // The gain moves 1% of the way to its target each frame: after 100 frames it has covered 1 -
    // 0.99^100, about 63%, of the step.
    gain += (_gainTarget.load(std::memory_order_relaxed) - gain) * kGainCoeff;
}
