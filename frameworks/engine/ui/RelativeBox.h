#pragma once

#include "ui/Layout.h"

namespace tesmo::ui
{

// A layout preset to relative placement.
class RelativeBox : public Layout
{
public:
    static RelativeBox* create();
    static RelativeBox* create(const Size& size);

    bool init() override;
    virtual bool initWithSize(const Size& size);
};

} // namespace tesmo::ui
