/*
 * Checks which GLProgramState a Node holds and how many references it takes. The fixture makes
 * bare programs and keeps them until TearDown, so states can be compared by pointer and count. The
 * tests replace a state, destroy its node, and switch programs, which leads to the state shared
 * per program unless the node's own state already uses that program.
 */
#include "core/Node.h"

#include "SceneGraphProbes.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

// Programs that are never built: a state needs only the object.
class NodeProgramStateTest : public SceneGraphTest
{
protected:
    void TearDown() override
    {
        // The cached states go before the programs they were made for, and the programs before the
        // base fixture.
        GLProgramStateCache::destroyInstance();
        for (GLProgram* program : programs)
            program->release();
        SceneGraphTest::TearDown();
    }

    GLProgram* program() { return programs.emplace_back(new GLProgram()); }

    std::vector<GLProgram*> programs;
};

TEST_F(NodeProgramStateTest, HoldsOneReferenceToItsStateAndDropsItWhenReplacedOrDestroyed)
{
    GLProgramState* first = GLProgramState::create(program());
    GLProgramState* second = GLProgramState::create(program());
    first->retain();
    second->retain();
    // Includes the autorelease pool's reference, which is why both counts are 1, not base, once
    // the pool is cleared.
    const unsigned int base = first->getReferenceCount();

    Node* node = Node::create();
    node->retain();
    EXPECT_EQ(node->getGLProgramState(), nullptr);
    EXPECT_EQ(node->getGLProgram(), nullptr);
    node->setGLProgramState(first);
    // Setting the same state again must not add a second reference.
    node->setGLProgramState(first);
    EXPECT_EQ(first->getReferenceCount(), base + 1);
    EXPECT_EQ(node->getGLProgram(), first->getGLProgram());

    node->setGLProgramState(second);
    EXPECT_EQ(first->getReferenceCount(), base);
    EXPECT_EQ(second->getReferenceCount(), base + 1);

    // The node dies with the pool; the states keep only the test's references.
    node->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
    second->release();
}

TEST_F(NodeProgramStateTest, SetGLProgramTakesTheSharedStateUnlessTheProgramIsAlreadyInUse)
{
    GLProgram* shared = program();
    GLProgramState* own = GLProgramState::create(shared);
    Node* node = Node::create();
    node->setGLProgramState(own);

    // The own state already uses the program: it stays.
    node->setGLProgram(shared);
    EXPECT_EQ(node->getGLProgramState(), own);

    GLProgram* other = program();
    node->setGLProgram(other);
    EXPECT_EQ(node->getGLProgramState(), GLProgramState::getOrCreateWithGLProgram(other));
    EXPECT_EQ(node->getGLProgram(), other);

    Node* neighbour = Node::create();
    neighbour->setGLProgram(other);
    // Two nodes given the same program by setGLProgram end up with one state between them.
    EXPECT_EQ(neighbour->getGLProgramState(), node->getGLProgramState());

    // A null program takes the state away too.
    node->setGLProgram(nullptr);
    EXPECT_EQ(node->getGLProgramState(), nullptr);
}

} // namespace
} // namespace tesmo::test
