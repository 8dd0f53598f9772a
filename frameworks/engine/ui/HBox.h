#pragma once

#include "ui/Layout.h"

namespace tesmo::ui
{

// A layout preset to a row.
class HBox : public Layout
{
public:
    static HBox* create();
    static HBox* create(const Size& size);

    bool init() override;
    virtual bool initWithSize(const Size& size);
};

} // namespace tesmo::ui
