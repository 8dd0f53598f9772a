#pragma once

#include "ui/ListView.h"
#include "ui/ScrollView.h"
#include "ui/UiFixtures.h"

#include <string>
#include <vector>

namespace tesmo::test
{

// A scroll view whose inner workings a test may drive and read.
class ScrollViewProbe : public ui::ScrollView
{
public:
    static ScrollViewProbe* create()
    {
        auto* view = new ScrollViewProbe();
        view->init();
        view->autorelease();
        return view;
    }
    using ScrollView::scrollChildren;
    float autoScrollSpeed() const { return _autoScrollOriginalSpeed; }
    bool isPressed() const { return _bePressed; }
};

// A scroll view of w x h at (x, y) in the scene, anchored at its bottom left, with
// a container of the view's width and innerHeight.
template<class View = ui::ScrollView>
View* scrollViewAt(float x, float y, float w, float h, float innerHeight)
{
    View* view = View::create();
    view->setContentSize(Size(w, h));
    view->setPosition(Vec2(x, y));
    view->setInnerContainerSize(Size(w, innerHeight));
    return view;
}

// Records the scroll events a view sends as a list of codes.
inline void recordScrollEvents(ui::ScrollView* view, std::vector<int>& codes)
{
    view->addEventListener(ui::ScrollView::ccScrollViewCallback(
        [&codes](Ref*, ui::ScrollView::EventType type) { codes.push_back(static_cast<int>(type)); }));
}

inline int countOfCode(const std::vector<int>& codes, int code)
{
    int count = 0;
    for (int each : codes)
        count += each == code ? 1 : 0;
    return count;
}

// A layout of w x h anchored at its bottom left, touch enabled so that it takes touches.
inline ui::Layout* scrollItem(float w, float h)
{
    ui::Layout* item = ui::Layout::create();
    item->setContentSize(Size(w, h));
    item->setTouchEnabled(true);
    return item;
}

} // namespace tesmo::test
