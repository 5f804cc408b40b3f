// View: pictures (building and repainting the image) and the tree's drawing pass.
#include "ui/View.h"

#include <cassert>

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/ViewPictureCache.h"
#include "ui/Window.h"
#include "util/Profiler.h"
#include "util/StringUtil.h"

View::~View()
{
    dropImage();
}

void View::dropImage()
{
    if (_imageShared)
        viewPictureCache().release(_image);
    else
        delete _image;
    _image = nullptr;
    _imageShared = false;
}

void View::draw(double)
{
    if (!_image)
        return;
    if (_imageShared && !_sharedPicturePainted) {
        viewPictureCache().paint(_image);
        _sharedPicturePainted = true;
    }
    _image->drawScaled(Point{0.0f, 0.0f}, _frame.w / float(_image->width()),
                       _frame.h / float(_image->height()));
}

// The plain picture depends only on the canvas size, the background colour and the corners, so
// views alike share one texture (the cache paints it once) in place of a canvas each.
void View::load()
{
    if (!_image)
        return;
    PlainPicture picture;
    picture.imageW = _image->width();
    picture.imageH = _image->height();
    picture.w = _frame.w;
    picture.h = _frame.h;
    picture.r = _backgroundColor.r;
    picture.g = _backgroundColor.g;
    picture.b = _backgroundColor.b;
    picture.radius = _cornerRadius;
    Image* shared = viewPictureCache().acquire(picture);
    dropImage(); // after acquire: a repaint of the same picture keeps its texture
    _image = shared;
    _imageShared = true;
    _sharedPicturePainted = false;
}

// A view with an image path takes its picture's size and is never repainted by load() (painting over
// a picture would clear it, and on the atlas a whole shared page); any other view gets a canvas of its
// own size, repainted on every rebuild.
void View::rebuildImage()
{
    _needsLayout = false;
    if (_image && (float(_image->width()) != _frame.w || float(_image->height()) != _frame.h))
        dropImage();
    if (!_image) {
        if (!_imagePath.empty()) {
            _image = new Image(_imagePath);
            _imageIsPicture = true;
            _frame.w = float(_image->width());
            _frame.h = float(_image->height());
            return;
        }
        _image = new Image(int(_frame.w), int(_frame.h));
        _imageIsPicture = false;
    }
    if (_imageIsPicture)
        return;
    load();
}

void View::drawTree(double frameTime)
{
    if (!isVisible() || _skipInTreePass)
        return;
    Window* window = mainWindow;
    if (_overlay && !(window && window->_overlayPass))
        return;
    if (_onTop) {
        if (window)
            window->_onTopViews.push_back(this);
        return;
    }

    // One constant scope name: building "view:draw <name>" per view would allocate every frame.
    ProfileScope scope("view:draw");
    assert(mainGraphics && "View::drawTree needs the drawing context: App::init creates mainGraphics first");
    Graphics& g = *mainGraphics;
    g.pushTranslation();
    g.translation().x += _frame.x + _contentOffsetX;
    g.translation().y += _frame.y + _contentOffsetY;

    if (this != window) {
        DrawState& state = g.state();
        state.r = state.g = state.b = 1.0f;
        state.a = alpha();
        if (_drawSelf)
            draw(frameTime);
        if (window && window->midiLearn())
            drawCcLabel();
    }

    if (_clipChildren) // pushClip adds the translation
        g.pushClip(ClipRect{_clipFrame.x - _frame.x, _clipFrame.y - _frame.y, _clipFrame.w, _clipFrame.h});

    const float w = _frame.w;
    const float h = _frame.h;
    for (View* child : _children) {
        const ViewRect& c = child->_frame;
        // Wholly outside this view's rectangle: culled. Touching the edge counts as inside.
        if (c.x < -c.w || c.x > w || c.y < -c.h || c.y > h)
            continue;
        child->drawTree(frameTime);
    }

    if (_clipChildren)
        g.popClip();
    g.popTranslation();
}

void View::drawCcLabel()
{
    Window* window = mainWindow;
    if (!window)
        return;
    const int cc = window->ccForParam(_name);
    if (cc < 0)
        return;

    Graphics& g = *mainGraphics;
    const Point origin = absoluteOrigin();
    g.pushTranslation();
    g.translation().x = 0.0f;
    g.translation().y = _parent ? _parent->_contentOffsetY : 0.0f;

    DrawState& state = g.state();
    auto outline = [&g](float x, float y, float w, float h) {
        g.line(x, y, x + w, y);
        g.line(x + w, y, x + w, y + h);
        g.line(x + w, y + h, x, y + h);
        g.line(x, y + h, x, y);
    };
    const float w = _frame.w;
    const float h = _frame.h;
    if (window->focusedView() == this) {
        state.r = 0.0f, state.g = 1.0f, state.b = 0.0f, state.a = 1.0f;
        outline(origin.x - 2.0f, origin.y - 2.0f, w + 4.0f, h + 4.0f);
    } else {
        state.r = 1.0f, state.g = 0.0f, state.b = 0.0f, state.a = 1.0f;
    }
    outline(origin.x, origin.y, w, h);

    state.r = 1.0f, state.g = 0.0f, state.b = 0.0f, state.a = 1.0f;
    g.setFontSize(15);
    // 255: a mappable parameter without a CC yet.
    g.drawTextAligned(Point{origin.x + w * 0.5f, origin.y + h * 0.5f},
                      cc == 255 ? std::string("--") : intToString(cc), true, true);
    g.popTranslation();
}
