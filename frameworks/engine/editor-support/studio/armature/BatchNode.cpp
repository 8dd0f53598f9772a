/*
 * Draws the children in sorted order, putting each run of consecutive armatures into a render
 * group while other children are visited outside these groups. The visit method settles the
 * transform, sorts and calls draw, which opens and closes the groups. The add and remove overrides
 * keep the batch link of direct armature children up to date.
 */
#include "editor-support/studio/armature/BatchNode.h"

#include "core/Director.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/Autoreleased.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/Renderer.h"

namespace studio
{

BatchNode* BatchNode::create()
{
    return autoreleasedIfInit(new BatchNode(), [](BatchNode* batch) { return batch->init(); });
}

BatchNode::BatchNode() = default;
BatchNode::~BatchNode() = default;

bool BatchNode::init()
{
    const bool ready = Node::init();
    setGLProgramState(tesmo::GLProgramState::getOrCreateWithGLProgramName(
        tesmo::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return ready;
}

void BatchNode::adopt(tesmo::Node* child)
{
    auto* armature = dynamic_cast<Armature*>(child);
    // The parent is checked so that a child that did not end up under this node is not linked to
    // it.
    if (armature != nullptr && armature->getParent() == this)
        armature->setBatchNode(this);
}

void BatchNode::addChild(tesmo::Node* child, int localZOrder, int tag)
{
    Node::addChild(child, localZOrder, tag);
    adopt(child);
}

void BatchNode::addChild(tesmo::Node* child, int localZOrder, const std::string& name)
{
    Node::addChild(child, localZOrder, name);
    adopt(child);
}

void BatchNode::removeChild(tesmo::Node* child, bool cleanup)
{
    auto* armature = dynamic_cast<Armature*>(child);
    // Done before the base call, while the child still has this parent and is sure to be alive.
    if (armature != nullptr && armature->getParent() == this)
        armature->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

void BatchNode::visit(tesmo::Renderer* renderer, const tesmo::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    tesmo::Director* director = tesmo::Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);
    // Runs are found by position in the list, so it has to be sorted before draw.
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    director->popModelViewMatrix();
}

void BatchNode::draw(tesmo::Renderer* renderer, const tesmo::Mat4& transform, uint32_t flags)
{
    _groupsUsed = 0;
    bool inRun = false;
    for (size_t i = 0; i < _children.size(); ++i)
    {
        tesmo::Node* child = _children.at(i);
        if (dynamic_cast<Armature*>(child) == nullptr)
        {
            // A child of another kind ends the run: armature, armature, sprite, armature makes two
            // groups.
            if (inRun)
            {
                renderer->popGroup();
                inRun = false;
            }
            child->visit(renderer, transform, flags);
            continue;
        }
        if (!inRun)
        {
            // Groups are reused from draw to draw. The renderer is given their addresses, which
            // stay fixed when the vector grows because each is allocated separately.
            if (_groupsUsed == _groupCommands.size())
                _groupCommands.push_back(std::make_unique<tesmo::GroupCommand>());
            tesmo::GroupCommand& group = *_groupCommands[_groupsUsed++];
            group.init(_globalZOrder);
            renderer->addCommand(&group);
            renderer->pushGroup(group.getRenderQueueID());
            inRun = true;
        }
        child->visit(renderer, transform, flags);
    }
    // Closes the run that reaches the end of the list.
    if (inRun)
        renderer->popGroup();
}

} // namespace studio
