#include "ui/RichElementCustomNode.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "core/Node.h"

namespace tesmo::ui
{

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity,
                                                     Node* customNode)
{
    auto* element = new RichElementCustomNode();
    if (element->init(tag, color, opacity, customNode))
    {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

RichElementCustomNode::RichElementCustomNode()
{
    _type = Type::CUSTOM;
}

RichElementCustomNode::~RichElementCustomNode()
{
    if (_customNode != nullptr)
        _customNode->release();
}

bool RichElementCustomNode::init(int tag, const Color3B& color, uint8_t opacity, Node* customNode)
{
    // A node that holds this element already (the rich text it sits in, say) would keep it alive.
    if (customNode != nullptr && StrongHolds::holds(customNode, this))
    {
        log("RichElementCustomNode: a node that holds the element is refused");
        return false;
    }
    if (!RichElement::init(tag, color, opacity))
        return false;
    // Retain first: the new node may be the one already held.
    if (customNode != nullptr)
    {
        customNode->retain();
        customNode->markLinked();
    }
    if (_customNode != nullptr)
        _customNode->release();
    _customNode = customNode;
    return true;
}

} // namespace tesmo::ui
