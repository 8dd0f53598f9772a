#pragma once

#include "ui/LayoutManager.h"

namespace tesmo::ui
{

// A column from the top of the container.
class LinearVerticalLayoutManager : public LayoutManager
{
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

} // namespace tesmo::ui
