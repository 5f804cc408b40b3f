// The whole app, headless, with its MIDI input on a private JACK server: a keyboard program that
// sends a note as soon as a connection to its port is made, and a musician who chooses that port
// on the setup page twenty times, "Off" before each. Each choice opens the port anew, so each
// connects anew and the program sends its next note before the app's next block: every one must
// sound, none released with the notes of the port as it was before. Skipped where jackd or
// headless OpenGL ES are missing; every wait is bounded.
#include "HeadlessRig.h"
#include "dsp/Synth.h"
#include "platform/JackCycleWatch.h"
#include "platform/JackTestServer.h"
#include "platform/MidiInput.h"
#include "platform/RtMidiPort.h"
#include "screens/MidiPorts.h"
#include "support/ChangeWait.h"
#include "ui/ListItems.h"

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A keyboard program on the JACK server: the client "Eager" with the MIDI output "out". Each
// connection made to its port arms it, and it sends one note on (velocity 100) in the first
// cycle that the connection carries; its k-th note is 40 + k % 40.
class EagerKeyboard {
public:
    static constexpr const char* kPort = "Eager:out";

    EagerKeyboard()
    {
        jack_status_t status{};
        _client = jack_client_open("Eager", JackNoStartServer, &status);
        if (!_client)
            return;
        _port = jack_port_register(_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (!_port || jack_set_process_callback(_client, &EagerKeyboard::process, this) != 0 ||
            jack_set_port_connect_callback(_client, &EagerKeyboard::connected, this) != 0 ||
            jack_activate(_client) != 0) {
            jack_client_close(_client);
            _client = nullptr;
        }
    }
    ~EagerKeyboard()
    {
        if (_client) {
            jack_deactivate(_client);
            jack_client_close(_client);
        }
    }
    EagerKeyboard(const EagerKeyboard&) = delete;
    EagerKeyboard& operator=(const EagerKeyboard&) = delete;

    bool ready() const { return _client != nullptr; }
    int sent() const { return _sent.load(); }
    // The process cycles run so far.
    long long cycles() const { return _cycles.load(); }
    static int noteOf(int k) { return 40 + k % 40; }

private:
    static int process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<EagerKeyboard*>(arg);
        void* buffer = jack_port_get_buffer(self->_port, frames);
        jack_midi_clear_buffer(buffer);
        if (self->_armed.load() && jack_port_connected(self->_port) > 0) {
            self->_armed.store(false);
            const int k = self->_sent.load();
            const jack_midi_data_t on[3] = {0x90, jack_midi_data_t(noteOf(k)), 100};
            if (jack_midi_event_write(buffer, 0, on, 3) == 0)
                self->_sent.store(k + 1);
        }
        self->_cycles.fetch_add(1);
        return 0;
    }
    static void connected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg)
    {
        auto* self = static_cast<EagerKeyboard*>(arg);
        if (!connect)
            return;
        if (jack_port_by_id(self->_client, a) == self->_port || jack_port_by_id(self->_client, b) == self->_port)
            self->_armed.store(true);
    }

    jack_client_t* _client = nullptr;
    jack_port_t* _port = nullptr;
    std::atomic<bool> _armed{false};
    std::atomic<int> _sent{0};
    std::atomic<long long> _cycles{0};
};

// The voice last started on `note`, sounding or released (a release clears the voice's note
// id but keeps its note), or null when no voice has played it.
const Voice* voicePlaying(int note)
{
    for (const Voice& v : mainSynth->voices)
        if (v.note == note)
            return &v;
    return nullptr;
}

TEST(MidiJackEngine, AProgramThatSendsAsSoonAsItsPortIsChosenIsHeardAtEveryChoice)
{
    JackTestServer jack;
    if (!jack.running())
        GTEST_SKIP() << "no JACK server could be started here: " << jack.why();
    // A server that has only just come up may refuse a client for a while on a busy machine: each
    // try waits for the next change in JACK (a cycle, or its files in /dev/shm while it settles).
    ChangeWait jackChanges;
    jackChanges.watchFolder("/dev/shm");
    const JackCycleWatch cycles(jackChanges);
    std::unique_ptr<EagerKeyboard> keys;
    jackChanges.until(std::chrono::seconds(30), [&] {
        keys = std::make_unique<EagerKeyboard>();
        return keys->ready();
    });
    ASSERT_TRUE(keys->ready()) << "the keyboard program could not join the JACK server";

    HeadlessRig rig;
    rig.factoryPresets = false;
    std::string reason;
    std::unique_ptr<MidiInBackend> backend;
    jackChanges.until(std::chrono::seconds(30), [&] {
        backend = createRtMidiIn("Tessaro", MidiSystemApi::JackOnly, reason);
        return backend != nullptr;
    });
    ASSERT_TRUE(backend) << reason;
    rig.midiInput = std::make_unique<MidiInput>(std::move(backend), "");
    LAUNCH_OR_SKIP(rig);

    View* list = mainWindow->findView("midi:in");
    ASSERT_NE(list, nullptr);
    refreshMidiInList(); // the Refresh button
    std::string item;
    const std::vector<std::string>* items = listItems(list);
    ASSERT_NE(items, nullptr);
    for (const std::string& name : *items)
        if (name.find(EagerKeyboard::kPort) != std::string::npos)
            item = name;
    ASSERT_FALSE(item.empty()) << "the keyboard's port is not listed";

    // A connection new to JACK may miss a cycle on a loaded machine, and then the note never
    // reaches the app: such a choice counts for nothing and the next is made (ten at most). A
    // note that reached the engine must sound.
    constexpr int kChoices = 20;
    int heard = 0;
    int lost = 0;
    for (int choice = 0; heard < kChoices && lost <= 10; ++choice) {
        ASSERT_EQ(selectItemByText(list, "Off"), 0);
        midiInCallback(list, "");
        ASSERT_FALSE(midiIn->isPortOpen());
        const int before = keys->sent();
        ASSERT_GE(selectItemByText(list, item), 1);
        midiInCallback(list, "");
        ASSERT_TRUE(midiIn->isPortOpen()) << "choice " << choice + 1;
        // The program sends when its port is connected; two cycles later the app's client has
        // run the cycle that carried the note and queued it, before the app's next block.
        if (!jackChanges.until(std::chrono::seconds(10), [&] { return keys->sent() > before; })) {
            ++lost;
            continue;
        }
        const long long sentBy = keys->cycles();
        ASSERT_TRUE(jackChanges.until(std::chrono::seconds(10), [&] { return keys->cycles() >= sentBy + 2; }))
            << "the JACK server stopped running cycles";
        const int note = EagerKeyboard::noteOf(keys->sent() - 1);
        if (!jackChanges.until(std::chrono::seconds(5), [&] {
                rig.runSoundFrames(1);
                return voicePlaying(note) != nullptr;
            })) {
            ++lost;
            continue;
        }
        ++heard;
        const Voice* v = voicePlaying(note);
        EXPECT_TRUE(v->noteId == note && v->amp.gate)
            << "choice " << choice + 1 << ": note " << note
            << " reached the engine and was released in the block that played it";
    }
    EXPECT_EQ(heard, kChoices) << lost << " notes never reached the app";
}

} // namespace
