/*
 * Holds the collision bodies of a display and the switch that decides whether they follow it.
 * Contours are added first, then setActive(true) lets updateTransform write new points into the
 * bodies, which callers read through getColliderBodyList.
 */
#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "core/WeakRef.h"
#include "core/math/Mat4.h"

namespace studio
{

class Bone;
class ColliderBody;
class ContourData;

// Keeps, for every contour of a display's texture, the contour carried through the display's
// current transform; only while active.
class ColliderDetector : public tesmo::Ref
{
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);

    ColliderDetector();
    ~ColliderDetector() override;

    virtual bool init();
    virtual bool init(Bone* bone);
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone.get(); }

    void addContourData(ContourData* contourData);
    void addContourDataList(const tesmo::Vector<ContourData*>& contourDataList);
    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }
    const tesmo::Vector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }
    void updateTransform(const tesmo::Mat4& transform);

private:
    tesmo::Vector<ColliderBody*> _colliderBodyList;
    // Weak, so the detector does not keep its bone alive.
    tesmo::WeakRef<Bone> _bone;
    // Starts off: contours added before setActive(true) stay at zero through updateTransform
    // calls.
    bool _active = false;
};

} // namespace studio
