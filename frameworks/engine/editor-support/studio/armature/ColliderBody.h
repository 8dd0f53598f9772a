#pragma once

#include "core/Ref.h"
#include "core/math/Vec2.h"

#include <vector>

namespace studio
{

class ContourData;

// One contour of a texture with its vertices carried into the armature's parent space.
class ColliderBody : public tesmo::Ref
{
public:
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    virtual const std::vector<tesmo::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }

    ContourData* getContourData() const { return _contourData; }
    std::vector<tesmo::Vec2>& calculatedVertexList() { return _calculatedVertexList; }

private:
    std::vector<tesmo::Vec2> _calculatedVertexList;
    ContourData* _contourData = nullptr;
};

} // namespace studio
