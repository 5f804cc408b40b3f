// TabGroup: a vertical pager of module panels ("mod:left", "mod:right", "mod:bottom"). One
// child page shows at a time; a touch in the top (bottom) band slides to the previous (next)
// page when the current page carries an upper (lower) label naming that neighbour.
//
// Touches (main thread):
//   begin in the top band, page has an upper label    | slide to the previous page (wraps)
//   begin in the bottom band, page has a lower label  | slide to the next page (wraps)
//   begin anywhere during a slide, or in the middle   | nothing
//   on "mod:left", every begin                        | "pth:edit" set to 0 (path editing ends)
// A slide runs over 17 drawn frames.
#pragma once

#include "ui/View.h"

class TabGroup : public View {
public:
    static constexpr int kSlideFrames = 17;
    static constexpr float kSlideStartOffset = 420.0f;
    static constexpr float kSlideStepScale = 40.0f;

    explicit TabGroup(const ViewRect& frame);

    void onTouchBegin(int slot, double time, Point local, const TouchInfo& info, unsigned tapCount) override;
    void draw(double frameTime) override;
    void load() override;

    int currentPage() const { return _currentPage; }
    int targetPage() const { return _targetPage; }
    bool sliding() const { return _targetPage >= 0; }
    float edgeZone() const { return _edgeZone; }
    // Height of the top and bottom paging bands.
    float band() const { return _edgeZone + 3.0f * _margin; }

private:
    float _margin = 2.0f;
    float _edgeZone = 24.0f;
    int _currentPage = 0;
    int _targetPage = -1;
    int _slideStep = 0;
    float _slideDirection = 1.0f;
};
