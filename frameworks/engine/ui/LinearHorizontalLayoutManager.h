#pragma once

#include "ui/LayoutManager.h"

namespace tesmo::ui
{

// A row from the left of the container.
class LinearHorizontalLayoutManager : public LayoutManager
{
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

} // namespace tesmo::ui
