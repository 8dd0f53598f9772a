/*
 * Checks how groups get and return the ids of their render queues: live groups hold different ids,
 * and a freed id is reused before a new queue is made. The second test builds its own renderer, so
 * its ids and queue counts start from a known point.
 */
#include "renderer/GroupCommand.h"

#include "core/Director.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/Renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace tesmo::test
{
namespace
{

TEST(GroupCommand, LiveGroupsNeverShareAQueueAndAFreedOneIsHandedOutAgain)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);

    auto first = std::make_unique<GroupCommand>();
    auto second = std::make_unique<GroupCommand>();
    EXPECT_EQ(first->getType(), RenderCommand::Type::GROUP_COMMAND);
    EXPECT_NE(first->getRenderQueueID(), DEFAULT_RENDER_QUEUE);
    EXPECT_NE(first->getRenderQueueID(), second->getRenderQueueID());
    EXPECT_LT(static_cast<size_t>(second->getRenderQueueID()), renderer->getRenderQueueCount());

    // init gives the id back first, so it may keep it, but never takes the other's.
    first->init(2.0f);
    EXPECT_EQ(first->getGlobalOrder(), 2.0f);
    EXPECT_NE(first->getRenderQueueID(), second->getRenderQueueID());

    const int freed = second->getRenderQueueID();
    const size_t queues = renderer->getRenderQueueCount();
    second.reset();
    GroupCommand third;
    EXPECT_EQ(third.getRenderQueueID(), freed);
    EXPECT_EQ(renderer->getRenderQueueCount(), queues);
}

TEST(GroupCommandManager, CreatesQueuesOnlyWhileItsRendererLives)
{
    auto renderer = std::make_unique<Renderer>();
    GroupCommandManager* manager = renderer->getGroupCommandManager();
    // This reference keeps the manager alive after its renderer is destroyed; the release at the
    // end matches it.
    manager->retain();

    std::set<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.insert(manager->getGroupID());
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3}));
    // Three new queues besides the default one, which has id 0.
    EXPECT_EQ(renderer->getRenderQueueCount(), 4u);
    manager->releaseGroupID(2);
    // Never handed out, so it is ignored: the next ids are 2 and then 4.
    manager->releaseGroupID(99);
    // Released twice, an id is still handed to one group only.
    manager->releaseGroupID(2);
    EXPECT_EQ(manager->getGroupID(), 2);
    EXPECT_EQ(manager->getGroupID(), 4);

    renderer.reset();
    // Ids 1 to 4 are all taken and no queue can be added.
    EXPECT_EQ(manager->getGroupID(), -1);
    manager->releaseGroupID(4);
    manager->releaseGroupID(1);
    EXPECT_EQ(manager->getGroupID(), 1);
    manager->release();
}

} // namespace
} // namespace tesmo::test
