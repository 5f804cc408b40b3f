// The four-track page builder.
#include "fourtrack/FourTrackPage.h"

#include "fourtrack/FourTrack.h"
#include "gfx/Layout.h"

FourTrack* buildFourTrackPage(View* page, const std::string& cachesRoot, Mutex* engineLock, CountIn* countIn)
{
    ViewRect frame;
    if (const Layout* layout = Layout::instance()) {
        const LayoutRect r = layout->rect(133);
        frame = ViewRect{r.x, r.y, r.width, r.height};
    }
    if (page) {
        const Point at = Layout::instance() ? Layout::instance()->point(132) : Point{};
        View* background = new View(ViewRect{at.x, at.y, 0.0f, 0.0f});
        background->_imagePath = "graphics/UI/4Track/4TrackBackground.png";
        page->addChild(background);
    }
    FourTrack* fourTrack = new FourTrack(frame, cachesRoot, engineLock, countIn);
    if (page)
        page->addChild(fourTrack);
    return fourTrack;
}
