// Integration test: a JACK server that is stopped and started again while Tessaro's MIDI clients
// live. While it is down the clients list nothing and refuse to open a port, saying why; once it
// is back, listing reconnects them: the dead server's ports are gone, the virtual ports are
// registered again and a chosen port plays. Skipped where no JACK server can be started. Every
// wait is bounded.
#include "JackCycleWatch.h"
#include "JackTestClients.h"
#include "JackTestServer.h"
#include "support/ChangeWait.h"
#include "support/WidgetHarness.h"

#include "App.h"
#include "screens/MidiPorts.h"
#include "ui/Label.h"
#include "ui/ListItems.h"
#include "ui/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

bool lists(const std::vector<std::string>& names, const std::string& wanted)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return n.find(wanted) != std::string::npos; });
}

// Sends a note from `from` until `to` reads it.
bool noteArrives(MidiOutput& from, MidiInput& to)
{
    const uint8_t note[] = {0x90, 64, 99};
    MidiMessage got[16];
    return sendAtCyclesUntilHeard([&] { from.send(note, 3); }, [&] {
        const int n = to.readMessages(got, 16);
        for (int i = 0; i < n; ++i)
            if (got[i].status == 0x90 && got[i].data1 == 64 && got[i].data2 == 99)
                return true;
        return false;
    });
}

TEST(MidiJackRestart, ClientsSayTheServerIsGoneAndReconnectWhenItComesBack)
{
    std::optional<JackTestServer> server(std::in_place);
    if (!server->running())
        GTEST_SKIP() << "no JACK server could be started here: " << server->why();
    std::string reason;
    std::unique_ptr<MidiInput> in = openVirtual<MidiInput>("Tessaro", "Tessaro [virtual]", reason);
    ASSERT_TRUE(in) << reason;
    std::unique_ptr<MidiOutput> out = openVirtual<MidiOutput>("Tessaro", "Tessaro [virtual]", reason);
    ASSERT_TRUE(out) << reason;
    std::unique_ptr<MidiOutput> keys = openVirtual<MidiOutput>("Keys", "Keys out", reason);
    ASSERT_TRUE(keys) << reason;
    // The setup page's input list, over this input, with the keyboard chosen.
    WidgetHarness h;
    Table* list = h.add<Table>(ViewRect{0, 0, 200, 120}, "midi:in");
    Label* status = h.add<Label>(ViewRect{100, 140, 0, 0}, kMidiInStatusName);
    MidiInput* savedIn = midiIn;
    midiIn = in.get();
    struct Restore {
        MidiInput* saved;
        ~Restore() { midiIn = saved; }
    } restore{savedIn};
    refreshMidiInList();
    std::string keysItem;
    for (const std::string& item : list->_items)
        if (item.find("Keys out") != std::string::npos)
            keysItem = item;
    ASSERT_GE(selectItemByText(list, keysItem), 1);
    midiInCallback(list, "");
    ASSERT_TRUE(in->isPortOpen()) << status->_text;

    // The server goes away (the keyboard's client with it).
    keys.reset();
    server.reset();
    // Refresh: only "Off" is left, chosen, and the page says why the keyboard is not open.
    refreshMidiInList();
    EXPECT_EQ(list->_items, std::vector<std::string>{"Off"});
    EXPECT_EQ(selectedItemText(list), "Off");
    EXPECT_EQ(status->_text, "MIDI input \"" + keysItem + "\" could not be opened: the JACK server is not running");
    EXPECT_TRUE(in->portNames().empty()) << "the dead server's ports are still listed";
    EXPECT_NE(in->listError().find("not running"), std::string::npos) << in->listError();
    EXPECT_LT(in->reopenPortByName("Keys out"), 0);
    EXPECT_NE(in->lastError().find("not running"), std::string::npos) << in->lastError();
    EXPECT_FALSE(in->isPortOpen());

    // It comes back, and the keyboard with it.
    server.emplace();
    ASSERT_TRUE(server->running()) << server->why();
    keys = openVirtual<MidiOutput>("Keys", "Keys out", reason);
    ASSERT_TRUE(keys) << reason;
    std::vector<std::string> names;
    {
        ChangeWait cycles;
        const JackCycleWatch watch(cycles);
        cycles.until(std::chrono::seconds(20), [&] { return lists(names = in->portNames(), "Keys out"); });
    }
    EXPECT_TRUE(lists(names, "Keys out")) << in->listError();
    // Refresh lists the output's ports too (reconnecting it); our own virtual ports are then
    // registered again: other programs see them.
    out->portNames();
    EXPECT_EQ(out->listError(), "");
    auto readerBackend = createRtMidiIn("Reader", MidiSystemApi::JackOnly, reason);
    ASSERT_TRUE(readerBackend) << reason;
    MidiInput reader(std::move(readerBackend), "");
    EXPECT_TRUE(lists(reader.portNames(), "Tessaro [virtual]")) << "the virtual output is not back";
    EXPECT_TRUE(lists(keys->portNames(), "Tessaro [virtual]")) << "the virtual input is not back";
    // The chosen port plays again.
    ASSERT_GE(in->reopenPortByName("Keys out"), 0) << in->lastError();
    EXPECT_TRUE(noteArrives(*keys, *in));
    ASSERT_GE(reader.reopenPortByName("Tessaro [virtual]", "from-tessaro"), 0) << reader.lastError();
    EXPECT_TRUE(noteArrives(*out, reader));
}

} // namespace
