#pragma once

#include "core/Ref.h"

namespace tesmo
{
class Node;
}

namespace studio
{

class ColliderDetector;
class DisplayData;

// One entry of a bone's display list: the node shown, the data it was made from and an optional
// collider detector, each retained.
class DecorativeDisplay : public tesmo::Ref
{
public:
    static DecorativeDisplay* create();

    DecorativeDisplay();
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    virtual void setDisplay(tesmo::Node* display);
    virtual tesmo::Node* getDisplay() const { return _display; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return _displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

private:
    tesmo::Node* _display = nullptr;
    DisplayData* _displayData = nullptr;
    ColliderDetector* _colliderDetector = nullptr;
};

// Lets a display node go: a node that its parent holds as a child leaves it with cleanup; a node
// given a parent without being added (a particle display) only forgets that parent.
void detachDisplayNode(tesmo::Node* node);

} // namespace studio
