// The timbre page of the tab bar: the two-level timbre list "pad:tab" and the slot editor
// "tab:editor" beside it (on the large screen over a backdrop picture).
#include "dsp/Synth.h"
#include "gfx/Layout.h"
#include "screens/Callbacks.h"
#include "screens/PageRows.h"
#include "screens/Pages.h"
#include "ui/TableEditor.h"
#include "ui/TableWithCategories.h"
#include "util/FileSystem.h"

#include <string>

namespace {

bool largeScreen() { return Layout::instance()->deviceClass() == 0; }

// The list reads the documents' "categories" folder once, here; without an app (a test
// building the page alone) it starts empty.
View* makeTimbreList(const ViewRect& frame)
{
    const std::string folder = mainFileSystem ? mainFileSystem->documentsPath("categories") : std::string();
    return new TableWithCategories(frame, folder, mainSynth);
}

// The editor finds the list through the window by its name when it needs it.
View* makeSlotEditor(const ViewRect& frame) { return new TableEditor(frame, mainSynth); }

void timbreListRows(View* v) { static_cast<TableWithCategories*>(v)->_scroll.visibleRows = largeScreen() ? 19 : 13; }

// From here on the engine looks timbre names up in the list rather than in the folder.
void timbreFinderOfEngine(View* v)
{
    if (mainSynth)
        mainSynth->setTimbreFinder(static_cast<TableWithCategories*>(v));
}

const PageRow kLargeScreenBackdrop = {nullptr, "", pictureAt(0, 0, "graphics/UI/Pro_TimbresBackground.png")};

const PageRow kTimbreRows[] = {
    {makeTimbreList, "pad:tab", rectOf(94), timbreListRows, emptyCallback, kNoStart, timbreFinderOfEngine},
    {makeSlotEditor, "tab:editor", rectOf(93), nullptr, nullptr, 0.5f},
};

} // namespace

View* buildTimbrePage()
{
    View* page = makePage(92);
    if (largeScreen())
        makeRow(kLargeScreenBackdrop, page);
    keepListRowsTouchable(addRows(page, kTimbreRows));
    return page;
}
