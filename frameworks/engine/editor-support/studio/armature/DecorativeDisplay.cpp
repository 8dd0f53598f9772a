/*
 * Swaps the objects a display entry holds so that the entry owns one reference to each while it
 * holds it. The setters take the new object before they let the old one go, and the destructor
 * runs null through the same setters. A display node needs more care than the data and the
 * detector, because it can point to a parent whose child list does not contain it.
 */
#include "editor-support/studio/armature/DecorativeDisplay.h"

#include "core/Node.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayData.h"

namespace studio
{

namespace
{

template<class T>
void replaceHeld(T*& field, T* object)
{
    if (field == object)
        return;
    // Retaining comes first because releasing the old object could destroy the last owner of the
    // new one.
    if (object != nullptr)
        object->retain();
    if (field != nullptr)
        field->release();
    field = object;
}

} // namespace

void detachDisplayNode(tesmo::Node* node)
{
    if (node == nullptr)
        return;
    tesmo::Node* parent = node->getParent();
    if (parent == nullptr)
        return;
    // The qualified call reads the base class's own child list, whatever an override in the parent
    // would return.
    if (parent->tesmo::Node::getChildren().contains(node))
        node->removeFromParentAndCleanup(true);
    else
        node->setParent(nullptr);
}

DecorativeDisplay* DecorativeDisplay::create()
{
    auto* display = new DecorativeDisplay();
    display->init();
    display->autorelease();
    return display;
}

DecorativeDisplay::DecorativeDisplay() = default;

DecorativeDisplay::~DecorativeDisplay()
{
    setDisplay(nullptr);
    setDisplayData(nullptr);
    setColliderDetector(nullptr);
}

void DecorativeDisplay::setDisplay(tesmo::Node* display)
{
    if (_display == display)
        return;
    tesmo::Node* old = _display;
    if (display != nullptr)
    {
        display->retain();
        display->markLinked();
    }
    // The field changes before the release, so code run by the old node's destruction finds the
    // new display here.
    _display = display;
    if (old != nullptr)
    {
        // A node given its armature as parent without being added must not keep that pointer.
        if (old->getParent() != nullptr && !old->getParent()->tesmo::Node::getChildren().contains(old))
            old->setParent(nullptr);
        old->release();
    }
}

void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    replaceHeld(_displayData, data);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    replaceHeld(_colliderDetector, detector);
}

} // namespace studio
