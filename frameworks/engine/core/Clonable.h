#pragma once

namespace tesmo
{

// Objects that copy themselves. A clone is a new autoreleased object of the same
// kind; implementations narrow the result type.
class Clonable
{
public:
    virtual ~Clonable() = default;
    virtual Clonable* clone() const = 0;
};

} // namespace tesmo
