#pragma once

#include "core/Node.h"

#include <memory>
#include <vector>

namespace tesmo
{
class GroupCommand;
}

namespace studio
{

// A node that draws each run of consecutive armature children inside one render group.
class BatchNode : public tesmo::Node
{
public:
    static BatchNode* create();

    BatchNode();
    ~BatchNode() override;

    bool init() override;
    using tesmo::Node::addChild;
    void addChild(tesmo::Node* child, int localZOrder, int tag) override;
    void addChild(tesmo::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(tesmo::Node* child, bool cleanup) override;
    void visit(tesmo::Renderer* renderer, const tesmo::Mat4& parentTransform, uint32_t parentFlags) override;
    using tesmo::Node::visit;
    void draw(tesmo::Renderer* renderer, const tesmo::Mat4& transform, uint32_t flags) override;
    using tesmo::Node::draw;

    // The groups pushed by the last draw.
    size_t getGroupCount() const { return _groupsUsed; }

private:
    void adopt(tesmo::Node* child);

    // One group per run of armatures: a command can stand in the renderer only once a frame.
    std::vector<std::unique_ptr<tesmo::GroupCommand>> _groupCommands;
    size_t _groupsUsed = 0;
};

} // namespace studio
