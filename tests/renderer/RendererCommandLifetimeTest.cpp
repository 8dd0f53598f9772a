#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "effects/NodeGrid.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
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
// skip them and still run the commands around them.
TEST_F(RendererCommandLifetimeTest, CommandsOfANodeFreedBeforeTheirPassAreDropped)
{
    struct Case
    {
        const char* name;
        // Queues the doomed node's commands and frees it; `before` and `after` are queued around.
        std::function<void(Node* doomed, Node* before, Node* after)> queueAndFree;
    };
    const Case cases[] = {
        {"visited outside the frame, freed before it",
         [](Node* doomed, Node* before, Node* after)
         {
             before->visit();
             doomed->visit();
             after->visit();
             doomed->release();
         }},
        {"drawn outside the frame, freed before it",
         [](Node* doomed, Node* before, Node* after)
         {
             Renderer* renderer = Director::getInstance()->getRenderer();
             before->visit();
             doomed->getChildren().at(0)->draw(renderer, Mat4::IDENTITY, 0);
             after->visit();
             doomed->release();
         }},
        {"freed by a command earlier in the same pass",
         [](Node* doomed, Node* before, Node* after)
         {
             before->visit();
             WorkNode::create([doomed] { doomed->release(); })->visit();
             doomed->visit();
             after->visit();
         }},
    };
    director->runWithScene(Scene::create());
    pass();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int runs = 0;
        // A grid node queues a group and two commands of its own, and its child's inside the group;
        // only the test holds it.
        NodeGrid* doomed = NodeGrid::create();
        doomed->addChild(WorkNode::create([&runs] { runs += 100; }));
        doomed->retain();
        PoolManager::getInstance()->getCurrentPool()->clear();
        WorkNode* before = WorkNode::create([&runs] { ++runs; });
        WorkNode* after = WorkNode::create([&runs] { ++runs; });
        c.queueAndFree(doomed, before, after);
        pass();
        EXPECT_EQ(runs, 2);
        EXPECT_FALSE(director->getRenderer()->isRendering());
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

// A handler running after the visit queued the frame and before it is drawn replaces what a node's
// queued command reads, every frame: what it replaced lives until the command is drawn.
TEST_F(RendererCommandLifetimeTest, WhatAQueuedCommandReadsLivesUntilItIsDrawn)
{
    const std::vector<unsigned char> white(2 * 2 * 4, 255);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(white.data(), static_cast<ssize_t>(white.size()),
                                      Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    const auto newState = []
    {
        return GLProgramState::create(GLProgram::createWithByteArrays(
            "attribute vec4 a_position; attribute vec2 a_texCoord; varying vec2 v_texCoord; "
            "void main() { gl_Position = CC_PMatrix * a_position; v_texCoord = a_texCoord; }",
            "uniform sampler2D CC_Texture0; varying vec2 v_texCoord; "
            "void main() { gl_FragColor = texture2D(CC_Texture0, v_texCoord); }"));
    };
    const auto batchOfOne = [texture]
    {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
        batch->addChild(Sprite::createWithTexture(texture));
        return batch;
    };
    struct Case
    {
        const char* name;
        std::function<Node*()> make;
        std::function<void(Node*)> replace;
    };
    const Case cases[] = {
        {"a sprite's program state", [texture] { return Sprite::createWithTexture(texture); },
         [&newState](Node* node) { node->setGLProgramState(newState()); }},
        {"a sprite batch's program", batchOfOne, [&newState](Node* node) { node->setGLProgramState(newState()); }},
        {"a sprite batch's atlas", batchOfOne,
         [texture](Node* node)
         { static_cast<SpriteBatchNode*>(node)->setTextureAtlas(TextureAtlas::createWithTexture(texture, 4)); }},
    };
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    pass();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* node = c.make();
        node->setPosition(Vec2(100, 100));
        scene->addChild(node);
        EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_VISIT, [&c, node](EventCustom*) { c.replace(node); });
        for (int frame = 0; frame < 3; ++frame)
            pass();
        director->getEventDispatcher()->removeEventListener(listener);
        node->removeFromParent();
        pass();
    }
    texture->release();
}

} // namespace
} // namespace tesmo::test
