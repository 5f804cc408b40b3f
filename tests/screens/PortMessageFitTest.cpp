// The setup page's two port message lines with both saved ports missing and very long port
// names, on both screens and at both screen scales: every glyph drawn lies inside the MIDI
// panel's dark inside, and each line still says which port and why. A process fixes its screen
// at the first Layout::init: a case for the other screen skips there and runs again alone.
#include "platform/LoopbackMidiPort.h"
#include "platform/MidiInput.h"
#include "platform/MidiOutput.h"
#include "screens/MidiPorts.h"
#include "screens/ScaledScreenTest.h"
#include "screens/SetupPage.h"
#include "support/WidgetHarness.h"
#include "ui/Label.h"
#include "ui/Table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

namespace {

// 136 characters, the start and end told apart from the rest.
std::string longName(const std::string& start, const std::string& end)
{
    std::string name = start;
    while (name.size() + end.size() < 136)
        name += '-';
    return name + end;
}

class PortMessageFit : public ScaledScreenTest {};

TEST_P(PortMessageFit, BothLinesLieInsideThePanel)
{
    WidgetHarness& h = harness();

    // The MIDI sub-page's lists and message lines, in the sub-page's points.
    auto bus = std::make_shared<LoopbackMidiBus>();
    std::unique_ptr<MidiInput> in = MidiInput::createLoopback(bus);
    std::unique_ptr<MidiOutput> out = MidiOutput::createLoopback(bus);
    auto* inList = h.add<Table>(ViewRect{10, 57, 194, 102}, "midi:in");
    auto* outList = h.add<Table>(ViewRect{10, 197, 194, 102}, "midi:out");
    auto* inStatus = h.add<Label>(ViewRect{}, kMidiInStatusName);
    auto* outStatus = h.add<Label>(ViewRect{}, kMidiOutStatusName);
    placePortStatusLine(inStatus, 0);
    placePortStatusLine(outStatus, 1);
    inList->setAlpha(0.0f); // only the message lines draw
    outList->setAlpha(0.0f);

    // The saved ports are not there.
    const std::string inName = longName("InStart", "InEnd");
    const std::string outName = longName("OutStart", "OutEnd");
    reopenMidiPort(*in, inList, inName);
    reopenMidiPort(*out, outList, outName);
    for (const auto& [status, which] : {std::pair{inStatus, "MIDI input \"In"}, std::pair{outStatus, "MIDI output \"Out"}}) {
        EXPECT_EQ(status->_text.rfind(which, 0), 0u) << status->_text;
        EXPECT_NE(status->_text.find("..."), std::string::npos) << status->_text;
        EXPECT_NE(status->_text.find("End\" could not be opened: the port is no longer there"), std::string::npos)
            << status->_text;
    }

    const WidgetFrame f = h.frame();
    const ViewRect inside = midiPanelInside();
    int glyphs = 0;
    for (const DrawnPicture& p : f.pictures) {
        if (!p.name.empty())
            continue;
        ++glyphs;
        EXPECT_GE(p.x, inside.x) << "a glyph left of the panel at " << p.x;
        EXPECT_LE(p.x + p.w, inside.x + inside.w) << "a glyph right of the panel at " << p.x + p.w;
        EXPECT_GE(p.y, inside.y) << "a glyph above the panel at " << p.y;
        EXPECT_LE(p.y + p.h, inside.y + inside.h) << "a glyph below the panel's inside by "
                                                  << p.y + p.h - (inside.y + inside.h) << " pt";
    }
    EXPECT_GT(glyphs, 100) << "the two lines were not drawn";
}

INSTANTIATE_TEST_SUITE_P(BothScreens, PortMessageFit, bothScreensAtBothScales(), screenAndScaleName);

} // namespace
