#pragma once

#include "core/Ref.h"

namespace tesmo::ui
{

class LayoutProtocol;

// Arranges the widget children of a container in one pass; a layout makes a
// new manager for every pass.
class LayoutManager : public Ref
{
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

} // namespace tesmo::ui
