// Watches the ALSA sequencer for ports and clients that go away.
#include "platform/AlsaPortWatcher.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace {
// Events read per call at most: a burst (a device with many ports unplugged) is taken over a
// few frames rather than at once.
constexpr int kMaxEventsPerTake = 256;
} // namespace

AlsaPortWatcher::AlsaPortWatcher(const std::string& clientName) : _clientName(clientName + " watch") {}

AlsaPortWatcher::~AlsaPortWatcher()
{
    if (_seq)
        snd_seq_close(_seq);
}

void AlsaPortWatcher::arm()
{
    if (_seq)
        return;
    snd_seq_t* seq = nullptr;
    int err = snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
    if (err < 0) {
        _why = snd_strerror(err);
        return;
    }
    snd_seq_set_client_name(seq, _clientName.c_str());
    const int port = snd_seq_create_simple_port(seq, "announce", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0 || (err = snd_seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE)) < 0) {
        _why = snd_strerror(port < 0 ? port : err);
        snd_seq_close(seq);
        return;
    }
    _seq = seq;
    _why.clear();
}

bool AlsaPortWatcher::takeChange()
{
    if (!_seq)
        return false;
    bool changed = false;
    for (int i = 0; i < kMaxEventsPerTake; ++i) {
        snd_seq_event_t* event = nullptr;
        const int got = snd_seq_event_input(_seq, &event);
        if (got == -ENOSPC) {
            changed = true; // announcements were lost while the queue overflowed: look anyway
            continue;
        }
        if (got < 0)
            break; // -EAGAIN: nothing more
        if (event && (event->type == SND_SEQ_EVENT_PORT_EXIT || event->type == SND_SEQ_EVENT_CLIENT_EXIT))
            changed = true;
    }
    return changed;
}
