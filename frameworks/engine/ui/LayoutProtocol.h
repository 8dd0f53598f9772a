#pragma once

#include "core/Vector.h"
#include "core/math/Size.h"

namespace tesmo
{
class Node;
} // namespace tesmo

namespace tesmo::ui
{

class LayoutManager;

// The view a layout manager has of the container it arranges.
class LayoutProtocol
{
public:
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

} // namespace tesmo::ui
