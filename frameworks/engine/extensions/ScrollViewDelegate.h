#pragma once

namespace tesmo::extension
{

class ScrollView;

// Hears every move and zoom of a scroll view's container.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

} // namespace tesmo::extension
