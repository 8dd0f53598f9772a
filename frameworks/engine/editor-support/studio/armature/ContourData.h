#pragma once

#include "core/Ref.h"
#include "core/math/Vec2.h"

#include <vector>

namespace studio
{

// One collision contour: its points in order.
class ContourData : public tesmo::Ref
{
public:
    static ContourData* create();

    virtual bool init() { return true; }
    // Appends a copy of the point.
    virtual void addVertex(const tesmo::Vec2& vertex);

    std::vector<tesmo::Vec2> vertexList;
};

} // namespace studio
