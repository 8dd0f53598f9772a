#pragma once

#include "core/Vector.h"
#include "core/math/Vec2.h"
#include "ui/LayoutManager.h"

#include <vector>

namespace tesmo::ui
{

class RelativeLayoutParameter;
class Widget;

// Places each child against the container's edges or against a named sibling
// (the first of that name); a child is placed after its sibling, each once.
class RelativeLayoutManager : public LayoutManager
{
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    void collectWidgets(LayoutProtocol* layout);
    // For each collected child, the index of the sibling it is placed against, or -1 for none.
    std::vector<int> findRelativeWidgets() const;
    Vec2 finalPosition(Widget* widget, const RelativeLayoutParameter* parameter, const Widget* relative,
                       LayoutProtocol* layout) const;

    Vector<Widget*> _widgetChildren;
};

} // namespace tesmo::ui
