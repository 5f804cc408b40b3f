// Widget test harness: setup and teardown of the globals, touches, frames and the doubles.
#include "support/WidgetHarness.h"

#include "support/UiFace.h"

#include <sstream>

#include "App.h"
#include "dsp/MidiEvent.h"
#include "dsp/Synth.h"
#include "font/FontSet.h"
#include "gfx/Image.h"
#include "gfx/Texture.h"
#include "ui/AutoRelease.h"
#include "ui/Command.h"
#include "util/Mutex.h"

namespace {
// Builds one call record: `what`, then each argument after a single space, through a fold over the
// stream. For example, line("cc", 0, 7, 100) gives "cc 0 7 100", and with no arguments only `what`
// is returned. Floats use the stream's default format, so 0.5 prints as "0.5".
template <class... Args>
std::string line(const char* what, Args... args)
{
    std::ostringstream out;
    out << what;
    ((out << ' ' << args), ...);
    return out.str();
}
} // namespace

void RecordingUiSink::showWheelValues(float modulation, float bend) { calls.push_back(line("wheels", modulation, bend)); }
void RecordingUiSink::holdChanged(bool on) { calls.push_back(line("hold", int(on))); }
void RecordingUiSink::controlChange(int channel, int controller, int value)
{
    calls.push_back(line("cc", channel, controller, value));
}
void RecordingUiSink::clockTick(double timestamp) { calls.push_back(line("clockTick", timestamp)); }
void RecordingUiSink::clockStart() { calls.push_back("clockStart"); }
void RecordingUiSink::bendRangeFromRpn() { calls.push_back("rpn"); }
void RecordingUiSink::midiInActivity() { calls.push_back("midiIn"); }
void RecordingUiSink::programChangeRequested(int program) { calls.push_back(line("program", program)); }

// Returns copies of every matching picture in draw order. Passing "" selects all unregistered
// pictures, such as glyph quads and canvases.
std::vector<DrawnPicture> WidgetFrame::picturesNamed(const std::string& name) const
{
    std::vector<DrawnPicture> out;
    for (const DrawnPicture& p : pictures)
        if (p.name == name)
            out.push_back(p);
    return out;
}

// The pointer points into this frame's texts, so it is valid only while the WidgetFrame lives.
const DrawnText* WidgetFrame::text(const std::string& s) const
{
    for (const DrawnText& t : texts)
        if (t.text == s)
            return &t;
    return nullptr;
}

// Members are initialised in declaration order, so cc exists before setCcOutSink(&cc) is called.
// Each previous global is captured before the body replaces it, and the destructor puts it back.
WidgetHarness::WidgetHarness(int width, int height)
    : _gl(width, height), _previousWindow(mainWindow), _previousSynth(mainSynth), _previousFonts(mainFontSet),
      _previousCc(setCcOutSink(&cc))
{
    // Every text drawn through the graphics layer lands in _texts; frame() clears it before
    // rendering and copies it out.
    _gl.graphics->setTextLog(&_texts);
    // No typeface until loadFont: one left by an earlier app launch in the process would add
    // glyph quads to every frame's pictures.
    mainFontSet = nullptr;

    // mainWindow stays null while the Window is constructed and points at it only afterwards.
    mainWindow = nullptr;
    _window = std::make_unique<Window>(width, height);
    mainWindow = _window.get();
    _window->_needsLayout = false; // the root's canvas stays out of the drawn lists

    _synth = std::make_unique<Synth>();
    _synth->setMidiOut(&midi);
    EngineBinding binding;
    binding.ui = &ui;
    _synth->bind(binding);
    mainSynth = _synth.get();
    // Resets the recorded GL layer after the window and synth are built, so what the setup did is
    // not left in gl for the test.
    gl.reset();
}

// _gl is declared first, so it is destroyed after this body, once every view, picture and font has
// gone.
WidgetHarness::~WidgetHarness()
{
    // Views the test released are freed while the test's GL layer still takes their textures.
    {
        Mutex engineLock;
        AutoRelease::sweep(engineLock);
    }
    // Children are detached before _views frees them, because addChild gave the window raw
    // pointers to views that the harness owns.
    _window->detachChildren();
    _views.clear();
    _window.reset();
    mainWindow = _previousWindow;
    // mainSynth and mainFontSet are restored before their objects are reset, so neither global
    // points at a freed object.
    mainSynth = _previousSynth;
    _synth.reset();
    mainFontSet = _previousFonts;
    _fonts.reset();
    _pictures.clear();
    setCcOutSink(_previousCc);
}

// Each harness picture gets u = 1, 2, 3, … with v = 0 and no texture, so its key is unique among
// them. For example, the third picture made is keyed {null, {3, 0}}.
Image* WidgetHarness::picture(const std::string& name, int width, int height)
{
    // No texture: the picture is told apart in the image list by its texture coordinates.
    const float u = float(_pictures.size() + 1);
    _pictures.push_back(std::make_unique<Image>(nullptr, false, width, height, u, 0.0f, 1.0f, 1.0f));
    nameImage(_pictures.back().get(), name);
    return _pictures.back().get();
}

// The key is (texture, u, v): naming the same key again overwrites the earlier name, and a null
// image is ignored.
void WidgetHarness::nameImage(const Image* image, const std::string& name)
{
    if (image)
        _pictureNames[{image->texture(), {image->u(), image->v()}}] = name;
}

// An empty face path means no face is installed. The font set then stays null, as the constructor
// left it.
bool WidgetHarness::loadFont()
{
    const std::string face = uiFacePath();
    if (face.empty())
        return false;
    _fonts = std::make_unique<FontSet>(1.0f, face);
    mainFontSet = _fonts.get();
    return true;
}

// The queue runs at once, so each touch's effects, and those of any command posted earlier, are in
// place on return.
void WidgetHarness::post(std::unique_ptr<Command> command)
{
    _window->post(std::move(command));
    _window->runCommands();
}

void WidgetHarness::begin(Point p, int slot, const TouchOpts& opts)
{
    // Only the start carries the tap count. The second TouchInfo field is always 0.
    post(std::make_unique<TouchStartCmd>(slot, _now, p, TouchInfo{opts.pressure, 0.0f, opts.stylus}, opts.taps));
}

void WidgetHarness::move(Point p, int slot, const TouchOpts& opts)
{
    post(std::make_unique<TouchMoveCmd>(slot, _now, p, TouchInfo{opts.pressure, 0.0f, opts.stylus}));
}

void WidgetHarness::end(Point p, int slot, const TouchOpts& opts)
{
    post(std::make_unique<TouchEndCmd>(slot, _now, p, TouchInfo{opts.pressure, 0.0f, opts.stylus}));
}

void WidgetHarness::tap(Point p, int taps, int slot)
{
    TouchOpts opts;
    opts.taps = taps;
    begin(p, slot, opts);
    end(p, slot, opts);
}

// For example, steps = 4 from (0,0) to (8,0) moves to 2, 4, 6 and 8, so the last move already
// lands on `to`. With steps of 0 or less the loop never runs (so no division by zero happens) and
// only begin and end are posted.
void WidgetHarness::drag(Point from, Point to, int steps, int slot)
{
    begin(from, slot);
    for (int i = 1; i <= steps; ++i) {
        const float f = float(i) / float(steps);
        move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, slot);
    }
    end(to, slot);
}

// Texts drawn outside this call, for instance during touches, are dropped so that f.texts holds
// only this frame.
WidgetFrame WidgetHarness::frame()
{
    _texts.clear();
    _window->runCommands();
    _window->doLayout();
    _window->render(_now);

    WidgetFrame f;
    for (const DeferredImage& im : _gl.graphics->images()) {
        DrawnPicture p;
        // An image is looked up by its texture and coordinates; a miss leaves the name "".
        const auto it = _pictureNames.find({im.texture, {im.u, im.v}});
        if (it != _pictureNames.end())
            p.name = it->second;
        p.x = im.x;
        p.y = im.y;
        p.w = im.width;
        p.h = im.height;
        p.state = im.state;
        f.pictures.push_back(p);
    }
    // The lists are copied because the flush below follows.
    f.rects = _gl.graphics->rects();
    f.lines = _gl.graphics->lines();
    f.pathLines = _gl.graphics->pathLines();
    f.taperedLines = _gl.graphics->taperedLines();
    f.paths = _gl.graphics->paths();
    f.texts = _texts;
    _gl.graphics->flush();
    _texts.clear();
    // The clock moves after drawing, so the next frame is drawn at now + 1/60 s.
    _now += kFrameSeconds;
    return f;
}

std::vector<std::unique_ptr<MidiEvent>> WidgetHarness::takeEvents()
{
    std::vector<std::unique_ptr<MidiEvent>> out;
    // In posting order: the queue, then whatever waited outside it while it was full.
    do {
        // The overflow may refill the queue past its capacity, so the loop repeats until nothing
        // waits outside it. `out` takes ownership of each popped raw pointer.
        _synth->movePostedOverflow();
        while (MidiEvent* event = _synth->eventQueue.pop())
            out.emplace_back(event);
    } while (_synth->postedOverflowCount() > 0);
    return out;
}
