#include "core/PoolManager.h"
#include "core/Scene.h"
#include "effects/NodeGrid.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <new>

namespace tesmo::test
{
namespace
{

// A node whose command runs `work` when the pass reaches it.
class WorkNode : public Node
{
public:
    static WorkNode* create(std::function<void()> work)
    {
        auto* node = new WorkNode();
        node->init();
        node->_work = std::move(work);
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        _command.init(_globalZOrder);
        _command.func = _work;
        renderer->addCommand(&_command);
    }

private:
    CustomCommand _command;
    std::function<void()> _work;
};

using RendererCommandLifetimeTest = HeadlessView;

// Each case queues the commands of a node that dies before the pass reaches them; the pass must
// skip them and still run the commands around them, in each of the lists a global z puts them in.
TEST_F(RendererCommandLifetimeTest, CommandsOfANodeFreedBeforeTheirPassAreDropped)
{
    struct Case
    {
        const char* name;
        // Queues the doomed node's commands and frees it, or has `freer` free it when the pass runs
        // its command; `before` and `after` are queued around.
        std::function<void(Node* doomed, Node* before, Node* after, Node* freer)> queueAndFree;
    };
    const Case cases[] = {
        {"visited outside the frame, freed before it",
         [](Node* doomed, Node* before, Node* after, Node*)
         {
             before->visit();
             doomed->visit();
             after->visit();
             doomed->release();
         }},
        {"drawn outside the frame, freed before it",
         [](Node* doomed, Node* before, Node* after, Node*)
         {
             Renderer* renderer = Director::getInstance()->getRenderer();
             before->visit();
             doomed->getChildren().at(0)->draw(renderer, Mat4::IDENTITY, 0);
             after->visit();
             doomed->release();
         }},
        {"freed by a command earlier in the same pass",
         [](Node* doomed, Node* before, Node* after, Node* freer)
         {
             before->visit();
             freer->visit();
             doomed->visit();
             after->visit();
         }},
    };
    director->runWithScene(Scene::create());
    pass();
    for (const float globalZ : {-1.0f, 0.0f, 1.0f})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", global z " << globalZ);
            int runs = 0;
            // A grid node queues a group and two commands of its own, and its child's inside the
            // group; only the test holds it.
            NodeGrid* doomed = NodeGrid::create();
            doomed->addChild(WorkNode::create([&runs] { runs += 100; }));
            doomed->retain();
            PoolManager::getInstance()->getCurrentPool()->clear();
            WorkNode* before = WorkNode::create([&runs] { ++runs; });
            WorkNode* after = WorkNode::create([&runs] { ++runs; });
            WorkNode* freer = WorkNode::create([doomed] { doomed->release(); });
            for (Node* node : std::initializer_list<Node*>{doomed, doomed->getChildren().at(0), before, after, freer})
                node->setGlobalZOrder(globalZ);
            c.queueAndFree(doomed, before, after, freer);
            pass();
            EXPECT_EQ(runs, 2);
            EXPECT_FALSE(director->getRenderer()->isRendering());
        }
    }
}

// Memory is handed out again at once: a command made where a dropped one lay is queued and drawn,
// while the dropped one's own entry is still skipped.
TEST_F(RendererCommandLifetimeTest, ACommandMadeWhereAFreedOneLayIsDrawn)
{
    director->runWithScene(Scene::create());
    pass();
    Renderer* renderer = director->getRenderer();
    int runs = 0;
    alignas(CustomCommand) unsigned char storage[sizeof(CustomCommand)];
    auto* freed = new (storage) CustomCommand();
    freed->init(0.0f);
    freed->func = [&runs] { runs += 100; };
    renderer->addCommand(freed);
    freed->~CustomCommand();
    auto* reborn = new (storage) CustomCommand();
    reborn->init(0.0f);
    reborn->func = [&runs] { ++runs; };
    renderer->addCommand(reborn);
    pass();
    EXPECT_EQ(runs, 1);
    reborn->~CustomCommand();
}

} // namespace
} // namespace tesmo::test
