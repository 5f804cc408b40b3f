// The four-track page: the builder, the page's load and its status line.
#include "fourtrack/FourTrackPage.h"

#include "dsp/CountIn.h"
#include "fourtrack/ClipRecorder.h"
#include "fourtrack/FourTrack.h"
#include "fourtrack/FourTrackMenus.h"
#include "fourtrack/FourTrackTiming.h"
#include "fourtrack/Timeline.h"
#include "fourtrack/Track.h"
#include "dsp/EngineRates.h"
#include "dsp/PhraseRecorder.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Layout.h"
#include "ui/PictureSwitch.h"
#include "ui/Button.h"
#include "ui/Knob.h"
#include "ui/Label.h"
#include "ui/MultiBox.h"
#include "ui/Switch.h"
#include "util/OptionalLock.h"

#include <algorithm>
#include <cstdio>

// The set is allocated once and never deleted, so the reference and the pictures in it stay valid
// for the whole life of the process.
FourTrackPictures& fourTrackPictures = *new FourTrackPictures;

namespace {
constexpr const char* kTransport = "graphics/UI/TransportBar/";
// Beat counts by selector index: 0 ("Off") gives 0 beats, 1 gives 4, 2 gives 8 and 3 gives 16.
// countInLength clamps the index into 0..3 before reading this table.
constexpr int kCountInBeats[4] = {0, 4, 8, 16};

// This can be null. load then uses device class 1 and leaves the strip meters unloaded.
const Layout* layout() { return Layout::instance(); }
ViewRect frameOf(int id)
{
    const LayoutRect r = layoutRect(id);
    return ViewRect{r.x, r.y, r.width, r.height};
}

// Loads prefix1.png up to prefix<count>.png, numbered from 1. For example, count 3 gives
// prefix1.png, prefix2.png and prefix3.png.
std::vector<Image*> loadFrames(const std::string& prefix, int count)
{
    std::vector<Image*> frames;
    frames.reserve(std::size_t(count));
    for (int i = 1; i <= count; ++i)
        frames.push_back(new Image(prefix + std::to_string(i) + ".png"));
    return frames;
}

// Walks up the parent chain from the view to the nearest FourTrack. A view outside any FourTrack,
// or a null v, falls back to mainFourTrack. The callbacks below capture nothing, so they reach
// their page only through this.
FourTrack* pageOf(View* v)
{
    for (View* p = v; p; p = p->_parent)
        if (auto* page = dynamic_cast<FourTrack*>(p))
            return page;
    return mainFourTrack;
}

// Used for the transport switches, the options switch and the snap toggle. Each gets a position,
// an on picture, an off picture and a callback. The frame is created with zero width and height.
template <class T>
T* addPictureSwitch(View* parent, float x, float y, const std::string& on, const std::string& off, ViewCallback cb)
{
    auto* s = new T(ViewRect{x, y, 0.0f, 0.0f});
    setSwitchPictures(s, on.c_str(), off.c_str());
    s->_callback = cb;
    parent->addChild(s);
    return s;
}
}  // namespace

// Device class 0 (the large screen) gets taller rows and 37 strip meter frames. Every other class
// gets the smaller rows and 26 frames.
TrackRowGeometry trackRowGeometry(int deviceClass)
{
    if (deviceClass == 0)
        return TrackRowGeometry{77.0f, 94.0f, 93.0f, 37};
    return TrackRowGeometry{63.0f, 67.0f, 65.0f, 26};
}

// Below 60 s the value is shown in seconds. From 60 s on it is divided by 60, so 90 s reads
// "recording: 1.50 min". snprintf cuts longer text to the 48 bytes of out.
void formatRecordingTime(double seconds, char out[48])
{
    if (seconds < 60.0)
        std::snprintf(out, 48, "recording: %.2f sec", seconds);
    else
        std::snprintf(out, 48, "recording: %.2f min", seconds / 60.0);
}

// The background picture is added to the page before the FourTrack, so it comes earlier among the
// page's children, and it takes no touches. With a null page the FourTrack has no parent.
FourTrack* buildFourTrackPage(View* page, const std::string& workRoot, Mutex* engineLock, CountIn* countIn)
{
    const ViewRect frame = frameOf(133);
    if (page) {
        const Point at = layoutPoint(132);
        View* background = new View(ViewRect{at.x, at.y, 0.0f, 0.0f});
        background->_imagePath = layoutImage(132);
        background->_touchEnabled = false;
        page->addChild(background);
    }
    FourTrack* fourTrack = new FourTrack(frame, workRoot, engineLock, countIn);
    if (page)
        page->addChild(fourTrack);
    return fourTrack;
}

void FourTrack::load()
{
    // This colour is set on every load, including repeat loads that return at pageBuilt.
    _backgroundColor = ViewColor{0.0f, 0.0f, 0.0f};
    View::load();
    // load can run more than once. Without this guard each repeat load would add a second set of
    // rows, buttons and captions.
    if (pageBuilt)
        return;
    pageBuilt = true;
    const int deviceClass = layout() ? layout()->deviceClass() : 1;
    const TrackRowGeometry rows = trackRowGeometry(deviceClass);

    // The picture sets are shared and filled only while empty, so a later load reuses them. The
    // strip meters take their name prefix from layout image 143, so without a layout they stay
    // empty until a load that has one.
    if (fourTrackPictures.windowMeters.empty())
        fourTrackPictures.windowMeters = loadFrames("graphics/UI/4Track/FloatingWindows/LevelMeters/level", 26);
    if (fourTrackPictures.stripMeters.empty() && layout())
        fourTrackPictures.stripMeters = loadFrames(layoutImage(143), rows.stripMeterCount);

    addFourTrackMenus(this);

    // The rows: each is built whole, then handed to the engine's list under the lock.
    const float W = _frame.w, H = _frame.h;
    for (int i = 0; i < kNumTracks; ++i) {
        auto* track = new Track(i);
        // Rows stack up from the bottom edge: y = H - below - (4 - i) x pitch. With class 1
        // geometry and H = 400, row 0 sits at 400 - 63 - 268 = 69 and row 3 at 400 - 63 - 67 =
        // 270. The height of 65 against the pitch of 67 leaves a 2-point gap between rows.
        track->_frame = ViewRect{0.0f, H - rows.below - float(4 - i) * rows.pitch, W, rows.height};
        track->_clipFrame = track->_homeFrame = track->_frame;
        // The lock is held across both the check and addTrack, so the engine never sees a
        // half-added row.
        OptionalLock lock(engineLock());
        if (tracks[i])
            continue;  // rows given before the page was built stay
        trackCount = i;
        addTrack(track);
    }

    // A timeline given before load is kept. A new one is handed to the engine under the lock
    // because the engine reads timeline->time().
    if (!timeline) {
        auto* ruler = new Timeline(this, frameOf(147));
        ruler->_color = ViewColor{1.0f, 1.0f, 0.0f};
        OptionalLock lock(engineLock());
        setTimeline(ruler);
    }

    View* bar = new View(frameOf(149));
    bar->_backgroundColor = ViewColor{0.15f, 0.15f, 0.15f};
    bar->_drawSelf = false;
    addChild(bar);
    const std::string t = kTransport;
    auto* rewind = new Button(ViewRect{10.0f, 10.0f, 0.0f, 0.0f});
    rewind->_pressedImage = new Image(t + "RewindOn.png");
    rewind->_normalImage = new Image(t + "RewindOff.png");
    // The frame takes the size of the pressed picture only, so the off picture is drawn in that
    // same size. The clip and home frames are copied once the size is known.
    rewind->_frame.w = float(rewind->_pressedImage->width());
    rewind->_frame.h = float(rewind->_pressedImage->height());
    rewind->_clipFrame = rewind->_homeFrame = rewind->_frame;
    rewind->_callback = [](View* v, const std::string&) { pageOf(v)->onRewind(); };
    bar->addChild(rewind);
    rewindButton = rewind;
    // The four transport switches sit 62 points apart, starting at x 72. Each is stored in buttons
    // under its TransportButton index, which is where setLit and isLit find it.
    struct TransportSwitch {
        float x;
        const char* name;
        TransportButton button;
        ViewCallback callback;
    };
    static const TransportSwitch kSwitches[] = {
        {72.0f, "Stop", kStopButton, [](View* v, const std::string&) { pageOf(v)->stop(); }},
        {134.0f, "Play", kPlayButton, [](View* v, const std::string&) { pageOf(v)->onPlay(); }},
        {196.0f, "Pause", kPauseButton, [](View* v, const std::string&) { pageOf(v)->onPause(); }},
        {258.0f, "Record", kRecordButton, [](View* v, const std::string&) { pageOf(v)->onRecord(); }},
    };
    for (const TransportSwitch& s : kSwitches)
        buttons[s.button] = addPictureSwitch<Switch>(bar, s.x, 10.0f, t + s.name + "On.png", t + s.name + "Off.png",
                                                     s.callback);
    if (state.load() == Stopped)
        setLit(kStopButton, true);
    showLights();

    // The knob starts at 1. Its callback cubes the value, so a knob at 0.5 gives a level target of
    // 0.125, giving finer steps near silence.
    auto* level = new GreenBiPolarKnob(frameOf(153));
    level->setValue(1.0f);
    level->_callback = [](View* v, const std::string&) {
        const float x = v->value();
        pageOf(v)->levelTarget.store(x * x * x);
    };
    bar->addChild(level);
    levelKnob = level;
    auto* metronome = new GreenBiPolarKnob(frameOf(154));
    metronome->setValue(1.0f);
    metronome->_callback = [](View* v, const std::string&) {
        const float x = v->value();
        // Without a count-in, the metronome knob changes nothing.
        if (CountIn* countIn = pageOf(v)->countIn())
            countIn->gainTarget.store(x * x * x);
    };
    bar->addChild(metronome);
    metronomeKnob = metronome;
    // The two knobs look alike: each gets its caption centred just below it. The captions belong
    // to the page, not the bar: on the large screen they fall below the bar's rectangle.
    const bool large = layout() && layout()->deviceClass() == 0;
    // The caption's x is the knob's horizontal centre and its y is the knob's bottom edge plus 6
    // (large screen) or 5 points. Both are offset by the bar's origin, because the caption is
    // placed in the page's coordinates, not the bar's.
    for (const auto& [knob, text] : {std::pair<View*, const char*>{level, "MASTER"}, {metronome, "METRONOME"}}) {
        const ViewRect& k = knob->_frame;
        auto* caption = new Label(ViewRect{bar->_frame.x + k.x + k.w / 2.0f,
                                           bar->_frame.y + k.y + k.h + (large ? 6.0f : 5.0f), 0.0f, 0.0f});
        caption->_text = text;
        caption->_fontSize = large ? 8.5f : 7.5f;
        caption->_textColor = ViewColor{0.62f, 0.65f, 0.68f};
        caption->_touchEnabled = false;
        addChild(caption);
    }

    auto* countInBox = new MultiBox(frameOf(155));
    countInBox->_items = {"Off", "4", "8", "16"};
    // Index 1 ("4") starts the count-in at 4 beats. applyCountInLength below hands that choice to
    // the count-in and the phrase recorder.
    countInBox->storeValue(1.0f);
    countInBox->_callback = [](View* v, const std::string&) { pageOf(v)->applyCountInLength(); };
    bar->addChild(countInBox);
    countInSelector = countInBox;
    applyCountInLength();

    const LayoutRect options = layoutRect(156);
    auto* optionsSwitch = addPictureSwitch<Switch>(bar, options.x, options.y, "graphics/UI/4Track/OptionsOn.png",
                                                   "graphics/UI/4Track/OptionsOff.png",
                                                   [](View*, const std::string&) { openProjectMenu(); });
    optionsSwitch->_pressSetsOne = true;  // lit while pressed
    optionsSwitch->_toggleOnRelease = true;
    optionsSwitch->_name = "4trk:options";

    const Point snapAt = layoutPoint(150);
    // The snap toggle is a child of the page, not of the bar, and has no callback. Its state is
    // read when needed, as LoopMarker does through snapOn.
    snapToggle = addPictureSwitch<Switch>(this, snapAt.x, snapAt.y, "graphics/UI/4Track/SnapOn.png",
                                          "graphics/UI/4Track/SnapOff.png", nullptr);
    snapToggle->_name = "4trk:snap";
}

// With the selector, its value is truncated and clamped to 0..3: 2.7 becomes index 2, which gives
// 8 beats. Before the selector exists, the count-in's current setting is used, or 4 when there is
// no count-in.
int FourTrack::countInLength() const
{
    if (countInSelector)
        return kCountInBeats[std::clamp(int(countInSelector->value()), 0, 3)];
    return _countIn ? _countIn->beatsBeforeStart : 4;
}

// Both engine objects get the same beat count under one hold of the engine lock. Either object may
// be absent.
void FourTrack::applyCountInLength()
{
    const int beats = countInLength();
    OptionalLock lock(_engineLock);
    if (_countIn)
        _countIn->beatsBeforeStart = beats;
    if (phraseRecorder)
        phraseRecorder->beatsBeforeRecording = beats;
}

// x is the play position in pixels from the tracks' left edge. Past the limit, the scroll gains
// the excess times 0.001 bars per call, so it catches up gradually. Example: 32 pixels per bar,
// scroll 0 and time 20 give x = 640. With a rect width of 609 the limit is 600, so the scroll
// grows by 0.04 bars.
void FourTrack::followSongStep()
{
    const int s = state.load();
    if (!followSong || (s != Playing && s != Recording))
        return;
    const double t = timeline ? timeline->time() : 0.0;
    const double x = (t - double(scrollOffset)) * double(pixelsPerBar);
    const double limit = double(layoutRect(145).width) - 9.0;
    if (x > limit)
        scrollOffset += float((x - limit) * 0.001);
}

void FourTrack::blinkTransport()
{
    const int s = state.load();
    if (s == RecordRequested) {
        // Lit for the first half of each count-in beat.
        if (_countIn)
            setLit(kRecordButton, _countIn->sampleCounter.load(std::memory_order_relaxed) < _countIn->halfBeat);
    } else {
        // Calls 1 to 9 store 1 to 9, and the 10th call stores 0. So a paused pause light flips
        // every 10 calls, and the counter keeps running in the other states.
        int frames = transportBlinkCounter.load() + 1;
        if (frames >= 10) {
            frames = 0;
            if (s == Paused)
                setLit(kPauseButton, !isLit(kPauseButton));
        }
        transportBlinkCounter.store(frames);
    }
    showLights();
}

void FourTrack::drawStatusLine()
{
    char line[48] = "";
    const int armed = armedTrack.load(std::memory_order_relaxed);
    if (armed >= 0 && armed < kNumTracks && tracks[armed] && tracks[armed]->recordingClip) {
        const int64_t written = mainClipRecorder ? mainClipRecorder->samplesWritten() : 0;
        // The sample count covers both channels, so halving it gives frames. Example: 882000
        // samples at an SR of 44100 give 441000 frames, which is "recording: 10.00 sec".
        formatRecordingTime(double(written / 2) / double(SR), line);
    }
    // Stops at -1: a counter that ran on would overflow in a long session. A failure that has
    // had its reading time stays at 0 (shown) until the user touches the page.
    if (statusFrames > 0 || (statusFrames == 0 && !_statusHeld))
        --statusFrames;
    Graphics* g = mainGraphics;
    if (!g)
        return;
    DrawState& state = g->state();
    state.r = state.g = state.b = state.a = 1.0f;
    g->setFontSize(10);
    const Point at = layoutPoint(158);
    // A status message takes the line's place until its countdown drops below 0. Only then does
    // the recording time show.
    if (statusFrames >= 0)
        g->drawText(at, statusText);
    else if (line[0])
        g->drawText(at, line);
}
