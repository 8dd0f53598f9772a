#pragma once

#include "core/BlendFunc.h"

namespace tesmo
{

// What nodes that blend with the frame buffer let their users choose.
class BlendProtocol
{
public:
    virtual ~BlendProtocol() = default;

    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace tesmo
