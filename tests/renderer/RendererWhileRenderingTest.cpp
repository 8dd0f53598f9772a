/*
 * Checks that a renderer refuses commands and groups handed to it while it is drawing. The node
 * queues one command per draw, whose callback calls back into the same renderer, and two counters
 * show which callbacks ran.
 */
#include "core/Scene.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

// A node whose command, while it runs, tries to queue another one and to open a group.
class QueueingNode : public Node
{
public:
    static QueueingNode* create()
    {
        auto* node = new QueueingNode();
        node->init();
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        _command.init(_globalZOrder);
        _command.func = [this, renderer] {
            ++runs;
            _late.init(0);
            _late.func = [this] { ++lateRuns; };
            // _late is a member and outlives the callback, so a renderer that did take it would
            // raise lateRuns in this pass or a later one.
            renderer->addCommand(&_late);
            renderer->pushGroup(0);
            renderer->popGroup();
        };
        renderer->addCommand(&_command);
    }

    int runs = 0;
    int lateRuns = 0;

private:
    CustomCommand _command;
    CustomCommand _late;
};

using RendererWhileRenderingTest = HeadlessView;

TEST_F(RendererWhileRenderingTest, CommandsAndGroupsQueuedDuringTheDrawAreRefused)
{
    QueueingNode* node = QueueingNode::create();
    Scene* scene = Scene::create();
    scene->addChild(node);
    director->runWithScene(scene);
    pass();
    pass();
    pass();
    // Two runs show that the refusals in one frame leave the next able to draw.
    EXPECT_EQ(node->runs, 2);
    EXPECT_EQ(node->lateRuns, 0);
    EXPECT_FALSE(director->getRenderer()->isRendering());
}

} // namespace
} // namespace tesmo::test
