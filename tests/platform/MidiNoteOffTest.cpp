// The MIDI output's notes that sound: before its opened port closes (another port or "Off"
// chosen) and on quit, every note it sent on and has not ended gets its note off (and every
// pedal it held down its release) through the ports open then, and the output waits for the
// MIDI system to carry them out before the port goes. A back end that writes down what it is
// asked, in order, and a watcher that writes down the wait.
#include "platform/MidiOutput.h"
#include "platform/MidiPortWatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the back end and its watcher were asked, in order: "open N", "send 90 3C 64",
// "delivered", "close".
struct PortLog {
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(std::string entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        taken.swap(entries);
        return taken;
    }
};

std::string sendEntry(int status, int data1, int data2)
{
    char text[32];
    std::snprintf(text, sizeof text, "send %02X %02X %02X", status, data1, data2);
    return text;
}

// Notes the wait for delivery (a JACK server's cycles).
class LoggingWatcher final : public MidiPortWatcher {
public:
    explicit LoggingWatcher(PortLog& log) : _log(log) {}
    void arm() override {}
    bool takeChange() override { return false; }
    bool waitForDelivery(unsigned long long) override
    {
        _log.add("delivered");
        return true;
    }

private:
    PortLog& _log;
};

class LoggingOut final : public MidiOutBackend {
public:
    explicit LoggingOut(PortLog& log) : _log(log) {}
    const char* apiName() const override { return "logging"; }
    std::vector<std::string> portNames(std::string&) override { return {"Synth A", "Synth B"}; }
    bool openPort(unsigned index, const std::string&, std::string&) override
    {
        _log.add("open " + std::to_string(index));
        return _open = true;
    }
    bool openVirtualPort(const std::string&, std::string&) override { return true; }
    void closePort() override
    {
        if (_open)
            _log.add("close");
        _open = false;
    }
    bool isPortOpen() const override { return _open; }
    bool send(const uint8_t* bytes, std::size_t size, std::string&) override
    {
        _log.add(sendEntry(bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0));
        return true;
    }
    std::unique_ptr<MidiPortWatcher> makePortWatcher() override { return std::make_unique<LoggingWatcher>(_log); }

private:
    PortLog& _log;
    bool _open = false;
};

struct NoteOffRig {
    PortLog log;
    MidiOutput out{std::make_unique<LoggingOut>(log), ""};

    // Sends the bytes through the sender (as the app's controls do) and forgets the log of it.
    void sent(std::initializer_list<uint8_t> bytes)
    {
        ASSERT_TRUE(out.send(bytes.begin(), bytes.size()));
        out.flush();
        log.take();
    }
};

TEST(MidiOutputNoteOffs, ThePortClosingEndsExactlyTheNotesStillSoundingOnTheirChannels)
{
    NoteOffRig rig;
    ASSERT_TRUE(rig.out.openPort(0));
    rig.log.take();
    rig.sent({0x90, 60, 100}); // held
    rig.sent({0x90, 62, 100}); // ended by its note off
    rig.sent({0x80, 62, 0});
    rig.sent({0x95, 64, 90});  // held, channel 6
    rig.sent({0x95, 67, 90});  // ended by a note on with velocity 0
    rig.sent({0x95, 67, 0});
    rig.sent({0x9F, 67, 1});   // held, channel 16: the same note on another channel
    rig.sent({0xB0, 7, 100});  // not a note
    EXPECT_EQ(rig.out.soundingNoteCount(), 3);

    rig.out.closePort();
    const std::vector<std::string> expected = {sendEntry(0x80, 60, 0), sendEntry(0x85, 64, 0),
                                               sendEntry(0x8F, 67, 0), "delivered", "close"};
    EXPECT_EQ(rig.log.take(), expected);
    EXPECT_EQ(rig.out.soundingNoteCount(), 0);
    rig.out.stopSender();
    rig.out.endSoundingNotes();
    EXPECT_TRUE(rig.log.take().empty()) << "the notes ended at the close were ended again";
}

TEST(MidiOutputNoteOffs, WhatEndsANoteAndWhatDoesNot)
{
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> sent;
        std::vector<std::string> offs; // sent at the close, in order
    };
    const Case cases[] = {
        {"nothing sent", {}, {}},
        {"on and off", {{0x90, 48, 100}, {0x80, 48, 64}}, {}},
        {"on twice, off once: one off owed", {{0x90, 48, 100}, {0x90, 48, 100}, {0x80, 48, 0}},
         {sendEntry(0x80, 48, 0)}},
        {"on twice: two offs", {{0x90, 48, 100}, {0x90, 48, 100}}, {sendEntry(0x80, 48, 0), sendEntry(0x80, 48, 0)}},
        {"an off on another channel ends nothing", {{0x90, 48, 100}, {0x81, 48, 0}}, {sendEntry(0x80, 48, 0)}},
        {"an off before any on", {{0x80, 48, 0}, {0x90, 50, 100}}, {sendEntry(0x80, 50, 0)}},
        {"All Notes Off ends its channel only",
         {{0x90, 48, 100}, {0x90, 50, 100}, {0x91, 52, 100}, {0xB0, 123, 0}},
         {sendEntry(0x81, 52, 0)}},
        {"All Sound Off (the panic's first) ends its channel", {{0x93, 48, 100}, {0xB3, 120, 0}}, {}},
        {"a pedal lifted ends no note", {{0x90, 48, 100}, {0xB0, 64, 0}}, {sendEntry(0x80, 48, 0)}},
        {"a pedal held down is lifted after the note offs", {{0x90, 48, 100}, {0xB0, 64, 127}},
         {sendEntry(0x80, 48, 0), sendEntry(0xB0, 64, 0)}},
        {"a pedal lifted again is owed nothing", {{0xB0, 64, 127}, {0xB0, 64, 63}}, {}},
        {"sostenuto and hold 2 on their channel", {{0xB3, 66, 127}, {0xB3, 69, 64}, {0xB3, 7, 127}},
         {sendEntry(0xB3, 66, 0), sendEntry(0xB3, 69, 0)}},
        {"Reset All Controllers lifts the channel's pedals", {{0xB2, 66, 100}, {0xB1, 64, 100}, {0xB2, 121, 0}},
         {sendEntry(0xB1, 64, 0)}},
        {"pressure and bend end nothing", {{0x90, 48, 100}, {0xA0, 48, 0}, {0xE0, 0, 64}, {0xD0, 0}},
         {sendEntry(0x80, 48, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoteOffRig rig;
        ASSERT_TRUE(rig.out.openPort(1));
        for (const std::vector<uint8_t>& m : c.sent) {
            ASSERT_TRUE(rig.out.send(m.data(), m.size()));
        }
        rig.out.flush();
        rig.log.take();
        rig.out.closePort();
        std::vector<std::string> expected = c.offs;
        if (!expected.empty())
            expected.push_back("delivered");
        expected.push_back("close");
        EXPECT_EQ(rig.log.take(), expected);
    }
}

// The engine's sends and the wheels' come through the send operations with the output channel.
TEST(MidiOutputNoteOffs, TheEnginesNotesEndOnTheChannelTheyWentOutOn)
{
    NoteOffRig rig;
    ASSERT_TRUE(rig.out.openPort(0));
    rig.out.setChannel(9);
    rig.out.sendNoteOn(36, 0, MidiOutSink::kNow);
    rig.out.sendNoteOn(38, 90, MidiOutSink::kNow);
    rig.out.sendNoteOff(38, 0, MidiOutSink::kNow);
    rig.out.flush();
    rig.out.setChannel(0); // a channel change later does not move where the note sounds
    rig.log.take();
    rig.out.closePort();
    const std::vector<std::string> expected = {sendEntry(0x89, 36, 0), "delivered", "close"};
    EXPECT_EQ(rig.log.take(), expected);
}

// Another port chosen: the old one gets the note offs before it closes, the new one nothing of
// the old notes; a note sent through the new one is its own.
TEST(MidiOutputNoteOffs, AnotherPortChosenEndsTheOldPortsNotesBeforeItCloses)
{
    NoteOffRig rig;
    ASSERT_TRUE(rig.out.openPort(0));
    rig.sent({0x90, 60, 100});
    ASSERT_EQ(rig.out.reopenPortByName("Synth B"), 1);
    const std::vector<std::string> expected = {sendEntry(0x80, 60, 0), "delivered", "close", "open 1"};
    EXPECT_EQ(rig.log.take(), expected);
    rig.sent({0x90, 61, 100});
    ASSERT_TRUE(rig.out.openPort(0));
    const std::vector<std::string> second = {sendEntry(0x80, 61, 0), "delivered", "close", "open 0"};
    EXPECT_EQ(rig.log.take(), second);
}

// With "Off" chosen the notes went to the virtual port alone: the quit ends them there, after
// the sender stopped; closing no port at all sends nothing.
TEST(MidiOutputNoteOffs, TheQuitEndsTheNotesOfTheVirtualPortWithNoPortChosen)
{
    NoteOffRig rig;
    ASSERT_TRUE(rig.out.openVirtualPort("Tessaro [virtual]"));
    rig.sent({0x92, 70, 100});
    rig.out.closePort(); // "Off" chosen again: no port to close
    EXPECT_TRUE(rig.log.take().empty());
    rig.out.stopSender();
    rig.out.endSoundingNotes();
    const std::vector<std::string> expected = {sendEntry(0x82, 70, 0), "delivered"};
    EXPECT_EQ(rig.log.take(), expected);
    EXPECT_EQ(rig.out.soundingNoteCount(), 0);
}

} // namespace
