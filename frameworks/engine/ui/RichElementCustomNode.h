#pragma once

#include "ui/RichElement.h"

namespace tesmo
{
class Node;
}

namespace tesmo::ui
{

// A node of the caller's, placed in the rows as it is; the element keeps it alive.
class RichElementCustomNode : public RichElement
{
public:
    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* customNode);

    RichElementCustomNode();
    ~RichElementCustomNode() override;

    // False, changing nothing, for a node that holds this element (log line).
    bool init(int tag, const Color3B& color, uint8_t opacity, Node* customNode);

    Node* getCustomNode() const { return _customNode; }

protected:
    Node* _customNode = nullptr;
};

} // namespace tesmo::ui
