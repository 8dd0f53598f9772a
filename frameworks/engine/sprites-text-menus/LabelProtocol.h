#pragma once

#include <string>

namespace tesmo
{

// What every label lets its users do with its text.
class LabelProtocol
{
public:
    virtual ~LabelProtocol() = default;

    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace tesmo
