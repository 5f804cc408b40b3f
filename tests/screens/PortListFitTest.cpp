// The setup page's two port lists with long port names, on both screens and at both screen
// scales: a 100-character name's row shows its start and its end (the client and the port)
// around "...", and every glyph of it lies inside the list, clear of the scroll track; long
// names that differ only in their middles show as different rows. Short names show whole. A
// process fixes its screen at the first Layout::init: a case for the other screen skips there
// and runs again alone.
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/MidiPorts.h"
#include "screens/PageRows.h"
#include "screens/ScaledScreenTest.h"
#include "screens/SetupPage.h"
#include "support/WidgetHarness.h"
#include "ui/ListItems.h"
#include "ui/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// "client:port" 100 characters long, as ALSA lists a device with a long name.
std::string longPortName(const std::string& client, const std::string& port)
{
    std::string name = client;
    while (name.size() + 1 + port.size() < 100)
        name += 'x';
    return name + ":" + port;
}

bool startsWith(const std::string& s, const std::string& start) { return s.rfind(start, 0) == 0; }
bool endsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The system's ports are loopback cables of the given names (and the bus's own "Loopback"),
// seen through midiIn and midiOut until the test ends.
class PortListFit : public ScaledScreenTest {
protected:
    void usePorts(const std::vector<std::string>& names)
    {
        auto bus = std::make_shared<LoopbackMidiBus>();
        for (const std::string& name : names)
            bus->addVirtualCable(name);
        if (!_in) {
            _previousIn = midiIn;
            _previousOut = midiOut;
        }
        _in = MidiInput::createLoopback(bus);
        _out = MidiOutput::createLoopback(bus);
        midiIn = _in.get();
        midiOut = _out.get();
    }
    void TearDown() override
    {
        if (_in) {
            midiIn = _previousIn;
            midiOut = _previousOut;
        }
        ScaledScreenTest::TearDown();
    }
    MidiInput& in() { return *_in; }
    MidiOutput& out() { return *_out; }

private:
    std::unique_ptr<MidiInput> _in;
    std::unique_ptr<MidiOutput> _out;
    MidiInput* _previousIn = nullptr;
    MidiOutput* _previousOut = nullptr;
};

TEST_P(PortListFit, ALongPortNameShowsItsStartAndItsEndInsideTheRow)
{
    WidgetHarness& h = harness();

    // The system's ports: a short one and a long one on each side.
    const std::string inName = longPortName("InStartExtraordinarilyLongNamedHub", "In Port 7 20:0");
    const std::string outName = longPortName("OutStartExtraordinarilyLongNamedHub", "Out Port 9 20:1");
    usePorts({inName, outName});

    // The MIDI sub-page's two lists where the page puts them, as it makes them.
    auto* inList = h.add<Table>(placeFrame(rectOf(187)), "midi:in");
    auto* outList = h.add<Table>(placeFrame(rectOf(190)), "midi:out");
    setUpPortList(inList);
    setUpPortList(outList);
    refreshMidiPorts();
    // The long names chosen: their rows are the selected ones, drawn in white.
    reopenMidiPort(in(), inList, inName);
    reopenMidiPort(out(), outList, outName);
    ASSERT_EQ(selectedItemText(inList), inName);
    ASSERT_EQ(selectedItemText(outList), outName);

    const WidgetFrame f = h.frame();
    for (const auto& [list, name, client, port] :
         {std::tuple{inList, inName, std::string("InStart"), std::string("In Port 7 20:0")},
          std::tuple{outList, outName, std::string("OutStart"), std::string("Out Port 9 20:1")}}) {
        SCOPED_TRACE(name);
        const ViewRect frame = list->_frame;
        const DrawnText* row = nullptr;
        for (const DrawnText& t : f.texts)
            if (startsWith(t.text, client) && t.point.y >= frame.y && t.point.y <= frame.y + frame.h)
                row = &t;
        ASSERT_NE(row, nullptr) << "the long name's row was not drawn";
        EXPECT_NE(row->text.find("..."), std::string::npos) << row->text;
        // The client's start and the port's end (its number) both show.
        EXPECT_TRUE(endsWith(row->text, port.substr(port.size() - 8))) << "the port is not shown: " << row->text;
        EXPECT_LT(row->text.size(), name.size());
        mainGraphics->setFontSize(row->fontSize);
        EXPECT_LE(mainGraphics->textWidth(row->text), list->rowTextRoom()) << row->text;
    }
    // The short ports show whole.
    EXPECT_NE(f.text("Off"), nullptr);
    EXPECT_NE(f.text(LoopbackMidiBus::kDefaultCable), nullptr);

    // Every glyph of the lists lies inside its list and left of the scroll track (the frame's
    // clip would cut a glyph at the list's edge, not move it).
    int glyphs = 0;
    for (const DrawnPicture& p : f.pictures) {
        if (!p.name.empty())
            continue;
        for (const Table* list : {inList, outList}) {
            const ViewRect frame = list->_frame;
            if (p.w >= frame.w / 2.0f)
                continue; // the list's own picture, under the rows
            if (p.y + p.h < frame.y || p.y > frame.y + frame.h || p.x < frame.x || p.x > frame.x + frame.w)
                continue;
            ++glyphs;
            EXPECT_LE(p.x + p.w, frame.x + frame.w - Table::kRowTextRightMargin)
                << "a glyph over the list's right part at " << p.x + p.w;
        }
    }
    EXPECT_GT(glyphs, 60) << "the rows were not drawn";
}

TEST_P(PortListFit, LongNamesThatDifferInTheirMiddlesShowAsDifferentRows)
{
    WidgetHarness& h = harness();

    // Two clients whose long names differ in their last word, each with two ports whose long
    // names differ in one digit: shortened alone, all four rows would read the same. The word is
    // Latin, or Cyrillic (which the face has no letters for: each letter shows as its code).
    struct Case {
        const char* what;
        std::string tags[2];    // the clients' own words
        std::size_t portShown; // how much of "MIDI Out Port 1" shows at least (the boxes are wide)
    };
    const Case cases[] = {
        {"Latin clients", {"Dev", "De2"}, 15},
        {"Cyrillic clients", {"\xD0\x96\xD1\x83\xD0\xBA", "\xD0\x9B\xD1\x83\xD0\xBA"}, 6},
    };
    const std::string client = "Studio-Controller-Brand-Model-XYZ-2000-USB-Audio-Interface-";
    const std::string port1 = "MIDI Out Port 1 - Keyboard Section with Aftertouch and a Really Long Name";
    const std::string port2 = "MIDI Out Port 2 - Keyboard Section with Aftertouch and a Really Long Name";

    auto* inList = h.add<Table>(placeFrame(rectOf(187)), "midi:in");
    auto* outList = h.add<Table>(placeFrame(rectOf(190)), "midi:out");
    setUpPortList(inList);
    setUpPortList(outList);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Port {
            std::string name, tag, port;
        };
        std::vector<Port> ports;
        for (const std::string& tag : c.tags)
            for (const std::string& port : {port1, port2})
                ports.push_back({client + tag + ":" + port, tag, port.substr(15 - c.portShown, c.portShown)});
        std::vector<std::string> names;
        for (const Port& p : ports)
            names.push_back(p.name);
        usePorts(names);
        refreshMidiPorts();

        for (Table* list : {inList, outList}) {
            SCOPED_TRACE(list->name());
            // What the rows read, from the top of the list and scrolled to its end (the small
            // screen shows four rows).
            std::vector<DrawnText> drawn;
            for (float offset : {0.0f, std::max(0.0f, list->_scroll.maxOffset(list->itemCount()))}) {
                list->_scroll.offset = offset;
                const WidgetFrame f = h.frame();
                for (const DrawnText& t : f.texts)
                    if (t.point.x >= list->_frame.x && t.point.x <= list->_frame.x + list->_frame.w &&
                        t.point.y >= list->_frame.y && t.point.y <= list->_frame.y + list->_frame.h)
                        drawn.push_back(t);
            }
            std::vector<std::u32string> rows; // as they are drawn
            for (const Port& p : ports) {
                const auto item = std::find(list->_items.begin(), list->_items.end(), p.name);
                ASSERT_NE(item, list->_items.end()) << p.name << " is not listed";
                const std::string& text = list->shownRowText(int(item - list->_items.begin()));
                const auto row =
                    std::find_if(drawn.begin(), drawn.end(), [&](const DrawnText& t) { return t.text == text; });
                ASSERT_NE(row, drawn.end()) << "no row reads " << text;
                EXPECT_LT(text.size(), p.name.size()) << text;
                mainGraphics->setFontSize(row->fontSize);
                EXPECT_LE(mainGraphics->textWidth(text), list->rowTextRoom()) << text;
                // The client's own word and the port's number show: which device and which of
                // its ports a row is can be read.
                EXPECT_NE(text.find(p.tag), std::string::npos) << text;
                EXPECT_NE(text.find(p.port), std::string::npos) << text;
                const std::u32string looks = mainGraphics->drawnForm(text);
                for (const std::u32string& other : rows)
                    EXPECT_NE(looks, other) << "two rows read alike: " << text;
                rows.push_back(looks);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, PortListFit, bothScreensAtBothScales(), screenAndScaleName);

} // namespace
