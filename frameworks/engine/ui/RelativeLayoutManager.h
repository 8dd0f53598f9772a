#pragma once

#include "core/Vector.h"
#include "core/math/Vec2.h"
#include "ui/LayoutManager.h"

namespace tesmo::ui
{

class RelativeLayoutParameter;
class Widget;

// Places each child against the container's edges or against a named sibling;
// a chain of N dependent children settles within N passes.
class RelativeLayoutManager : public LayoutManager
{
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    void collectWidgets(LayoutProtocol* layout);
    Widget* findRelativeWidget(const RelativeLayoutParameter* parameter) const;
    // False when the sibling this child is placed against has not been placed yet.
    bool calculateFinalPosition(Widget* widget, RelativeLayoutParameter* parameter, LayoutProtocol* layout);

    int _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace tesmo::ui
