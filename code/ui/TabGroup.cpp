// TabGroup: paging and the sliding transition between module panels.
#include "ui/TabGroup.h"

#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "ui/Window.h"

#include <cmath>

TabGroup::TabGroup(const ViewRect& frame) : View(frame, 1.0f) {}

void TabGroup::load()
{
    _edgeZone = 32.0f;
    _clipChildren = true;  // pages are cut to the group while they slide
    if (_image && _image->beginRender(true))
        _image->endRender();
}

void TabGroup::onTouchBegin(int, double, Point local, const TouchInfo&, unsigned)
{
    const int n = int(_children.size());
    if (!sliding() && _currentPage < n && n > 1) {
        const View* page = _children[_currentPage];
        if (page->_extraImages[0] && local.y < band()) {
            _targetPage = (_currentPage + n - 1) % n;
            _slideDirection = -1.0f;
        } else if (page->_extraImages[1] && local.y > _frame.h - band()) {
            _targetPage = (_currentPage + 1) % n;
            _slideDirection = 1.0f;
        }
        _slideStep = 0;
    }
    // Touching the left module panel ends path editing on the XY pad.
    if (_name == "mod:left" && mainWindow) {
        if (View* edit = mainWindow->findView("pth:edit"))
            edit->setValue(0.0f);
    }
}

void TabGroup::draw(double)
{
    const int n = int(_children.size());
    for (int i = 0; i < n; ++i)
        _children[i]->setAlpha(i == _currentPage ? 1.0f : 0.0f);
    if (sliding() && _targetPage < n && _currentPage < n) {
        View* current = _children[_currentPage];
        View* target = _children[_targetPage];
        target->setAlpha(1.0f);
        if (_slideStep == 0)
            target->_contentOffsetY = -kSlideStartOffset * _slideDirection;
        if (_slideStep < kSlideFrames - 1) {
            const float move = std::sin(float(_slideStep) * 3.14159265f / 16.0f) * kSlideStepScale * _slideDirection;
            current->_contentOffsetY += move;
            target->_contentOffsetY += move;
            ++_slideStep;
        } else {
            current->_contentOffsetY = 0.0f;
            target->_contentOffsetY = 0.0f;
            current->setAlpha(0.0f);
            _currentPage = _targetPage;
            _targetPage = -1;
            _slideStep = 0;
        }
    }
    if (_currentPage >= n || !mainGraphics)
        return;
    DrawState& state = mainGraphics->state();
    state.r = state.g = state.b = 1.0f;
    const View* page = _children[_currentPage];
    if (page->_extraImages[0])
        page->_extraImages[0]->draw(page->_extraImageOffsets[0]);
    if (page->_extraImages[1])
        page->_extraImages[1]->draw(Point{page->_extraImageOffsets[1].x, _frame.h - page->_extraImageOffsets[1].y});
}
