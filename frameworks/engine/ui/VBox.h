#pragma once

#include "ui/Layout.h"

namespace tesmo::ui
{

// A layout preset to a column.
class VBox : public Layout
{
public:
    static VBox* create();
    static VBox* create(const Size& size);

    bool init() override;
    virtual bool initWithSize(const Size& size);
};

} // namespace tesmo::ui
