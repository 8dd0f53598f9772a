#pragma once

#include "ui/LayoutProtocol.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Widget.h"

namespace tesmo::ui
{

// Places a linear layout's elements one after another. Each element that is a widget with a
// linear layout parameter goes where `place(widget, gravity)` says, moved right by its left margin
// and down by its top margin; `advance(widget, margin)` then moves the line on past it. Other
// elements keep their place.
template<class Place, class Advance>
void placeLinearElements(LayoutProtocol* layout, Place place, Advance advance)
{
    for (Node* child : layout->getLayoutElements())
    {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget == nullptr)
            continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
        if (parameter == nullptr)
            continue;
        const Vec2 position = place(widget, parameter->getGravity());
        const Margin& margin = parameter->getMargin();
        widget->setPosition(Vec2(position.x + margin.left, position.y - margin.top));
        advance(widget, margin);
    }
}

} // namespace tesmo::ui
