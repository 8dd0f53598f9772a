/*
 * Creates autoreleased contours and appends points in call order, without dropping duplicates or
 * checking the shape they form.
 */
#include "editor-support/studio/armature/ContourData.h"

namespace studio
{

ContourData* ContourData::create()
{
    auto* data = new ContourData();
    if (data->init())
    {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

void ContourData::addVertex(const tesmo::Vec2& vertex)
{
    vertexList.push_back(vertex);
}

} // namespace studio
