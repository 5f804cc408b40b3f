// The setup page's two port lists with a 100-character port name, on both screens and at both
// screen scales: the row shows the name's start and its end (the client and the port) around
// "...", and every glyph of it lies inside the list, clear of the scroll track. Short names show
// whole. A process fixes its screen at the first Layout::init: a case for the other screen
// skips there and runs again alone.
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

#include <memory>
#include <string>
#include <tuple>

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

class PortListFit : public ScaledScreenTest {};

TEST_P(PortListFit, ALongPortNameShowsItsStartAndItsEndInsideTheRow)
{
    WidgetHarness& h = harness();

    // The system's ports: a short one and a long one on each side.
    auto bus = std::make_shared<LoopbackMidiBus>();
    const std::string inName = longPortName("InStartExtraordinarilyLongNamedHub", "In Port 7 20:0");
    const std::string outName = longPortName("OutStartExtraordinarilyLongNamedHub", "Out Port 9 20:1");
    bus->addVirtualCable(inName);
    bus->addVirtualCable(outName);
    std::unique_ptr<MidiInput> in = MidiInput::createLoopback(bus);
    std::unique_ptr<MidiOutput> out = MidiOutput::createLoopback(bus);
    struct PortsBack {
        MidiInput* in;
        MidiOutput* out;
        ~PortsBack()
        {
            midiIn = in;
            midiOut = out;
        }
    } portsBack{midiIn, midiOut};
    midiIn = in.get();
    midiOut = out.get();

    // The MIDI sub-page's two lists where the page puts them, as it makes them.
    auto* inList = h.add<Table>(placeFrame(rectOf(187)), "midi:in");
    auto* outList = h.add<Table>(placeFrame(rectOf(190)), "midi:out");
    setUpPortList(inList);
    setUpPortList(outList);
    refreshMidiPorts();
    // The long names chosen: their rows are the selected ones, drawn in white.
    reopenMidiPort(*in, inList, inName);
    reopenMidiPort(*out, outList, outName);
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

INSTANTIATE_TEST_SUITE_P(BothScreens, PortListFit, bothScreensAtBothScales(), screenAndScaleName);

} // namespace
