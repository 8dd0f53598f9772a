/*
 * Turns contours into bodies and moves their points with a transform. Adding a contour sizes the
 * body's calculated list once; updateTransform then overwrites that list in place from the
 * contour's own points, which stay unchanged, so repeated updates do not accumulate.
 */
#include "editor-support/studio/armature/ColliderDetector.h"

#include "core/math/AffineTransform.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/ColliderBody.h"
#include "editor-support/studio/armature/ContourData.h"

#include <algorithm>

namespace studio
{

ColliderDetector* ColliderDetector::create()
{
    auto* detector = new ColliderDetector();
    detector->init();
    detector->autorelease();
    return detector;
}

ColliderDetector* ColliderDetector::create(Bone* bone)
{
    auto* detector = new ColliderDetector();
    detector->init(bone);
    detector->autorelease();
    return detector;
}

ColliderDetector::ColliderDetector() = default;

ColliderDetector::~ColliderDetector()
{
    _colliderBodyList.clear();
}

bool ColliderDetector::init()
{
    _colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone)
{
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::setBone(Bone* bone)
{
    _bone = bone;
}

void ColliderDetector::addContourData(ContourData* contourData)
{
    auto* body = new ColliderBody(contourData);
    _colliderBodyList.pushBack(body);
    // The list holds its own reference, so the one from new is given back and body stays valid
    // below.
    body->release();
    if (contourData != nullptr)
        body->calculatedVertexList().assign(contourData->vertexList.size(), tesmo::Vec2::ZERO);
}

void ColliderDetector::addContourDataList(const tesmo::Vector<ContourData*>& contourDataList)
{
    for (ContourData* contourData : contourDataList)
        addContourData(contourData);
}

void ColliderDetector::updateTransform(const tesmo::Mat4& transform)
{
    // While inactive the calculated points keep their last values, or zero if never updated.
    if (!_active)
        return;
    for (ColliderBody* body : _colliderBodyList)
    {
        ContourData* contourData = body->getContourData();
        if (contourData == nullptr)
            continue;
        auto& calculated = body->calculatedVertexList();
        // The contour's list is public and may change size after it was added: with 4 points then
        // and 6 now, only the first 4 are carried; with 3 now, the fourth keeps its old value.
        const size_t count = std::min(calculated.size(), contourData->vertexList.size());
        for (size_t i = 0; i < count; ++i)
            calculated[i] = tesmo::PointApplyTransform(contourData->vertexList[i], transform);
    }
}

} // namespace studio
