#pragma once

namespace tesmo::ui
{

class LayoutParameter;

// How a layout manager reaches the parameter a child carries.
class LayoutParameterProtocol
{
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace tesmo::ui
