/*
 * Ties a body's lifetime to its contour: one reference taken when built, given back when
 * destroyed, none for null.
 */
#include "editor-support/studio/armature/ColliderBody.h"

#include "editor-support/studio/armature/ContourData.h"

namespace studio
{

ColliderBody::ColliderBody(ContourData* contourData) : _contourData(contourData)
{
    if (_contourData != nullptr)
        _contourData->retain();
}

ColliderBody::~ColliderBody()
{
    if (_contourData != nullptr)
        _contourData->release();
}

} // namespace studio
