// Watches the ALSA sequencer for ports and clients that go away, through a client of its own
// subscribed to the sequencer's announce port ("System:Announce"). Read without blocking from
// the main thread's takeChange(), so it needs no thread. See MidiPortWatcher.h.
#pragma once

#include "platform/MidiPortWatcher.h"

#include <string>

typedef struct _snd_seq snd_seq_t;

class AlsaPortWatcher final : public MidiPortWatcher {
public:
    // The watcher's client is named "<clientName> watch"; its one port is neither listed nor
    // open to subscriptions by others.
    explicit AlsaPortWatcher(const std::string& clientName);
    ~AlsaPortWatcher() override;

    // Opens the sequencer client and subscribes to the announce port, once; nothing when there
    // is no sequencer (the reason is kept for why()).
    void arm() override;
    bool takeChange() override;

    bool watching() const { return _seq != nullptr; }
    const std::string& why() const { return _why; }

private:
    std::string _clientName;
    std::string _why;
    snd_seq_t* _seq = nullptr;
};
