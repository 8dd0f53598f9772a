/*
 * Checks what a scene adds to a plain node: it takes its size from the director's window, places
 * its content from the origin although its anchor is the centre, and is what the nodes below it
 * find as their scene. The fixture supplies a new director for each test, so the window size
 * starts at zero.
 */
#include "core/Scene.h"

#include "SceneGraphProbes.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

using SceneTest = SceneGraphTest;

// Carries a 2D point through the matrix at z = 0, so positions can be compared directly.
Vec2 mapPoint(const Mat4& m, const Vec2& p)
{
    Vec3 v(p.x, p.y, 0.0f);
    m.transformPoint(&v);
    return {v.x, v.y};
}

TEST_F(SceneTest, TakesTheWindowSizeAtCreation)
{
    EXPECT_EQ(Size::ZERO, Scene::create()->getContentSize());
    director->setWinSize(Size(640, 960));
    Scene* scene = Scene::create();
    EXPECT_EQ(Size(640, 960), scene->getContentSize());
    EXPECT_EQ(Vec2(0.5f, 0.5f), scene->getAnchorPoint());
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(Size(10, 20), Scene::createWithSize(Size(10, 20))->getContentSize());
    EXPECT_EQ("<Scene | tag = -1>", scene->getDescription());
    EXPECT_EQ("<Node | Tag = -1", Node::create()->getDescription());
}

TEST_F(SceneTest, ContentStartsAtTheOriginAndTurnsAboutTheCentre)
{
    Scene* scene = Scene::createWithSize(Size(640, 960));
    EXPECT_EQ(Vec2(0, 0), mapPoint(scene->getNodeToParentTransform(), Vec2(0, 0)));

    scene->setRotation(180.0f);
    // Half a turn about the centre (320, 480) swaps opposite corners: (0, 0) goes to (640, 960),
    // and the centre stays.
    const Vec2 origin = mapPoint(scene->getNodeToParentTransform(), Vec2(0, 0));
    EXPECT_NEAR(640.0f, origin.x, 1e-3f);
    EXPECT_NEAR(960.0f, origin.y, 1e-3f);
    const Vec2 centre = mapPoint(scene->getNodeToParentTransform(), Vec2(320, 480));
    EXPECT_NEAR(320.0f, centre.x, 1e-3f);
    EXPECT_NEAR(480.0f, centre.y, 1e-3f);
}

TEST_F(SceneTest, EveryNodeFindsTheSceneAtItsRoot)
{
    Scene* scene = Scene::create();
    Node* layer = Node::create();
    Node* leaf = Node::create();
    scene->addChild(layer);
    layer->addChild(leaf);
    EXPECT_EQ(scene, leaf->getScene());
    EXPECT_EQ(scene, scene->getScene());

    Node* root = Node::create();
    Node* orphan = Node::create();
    root->addChild(orphan);
    // The topmost node here is a plain Node, so there is no scene to find.
    EXPECT_EQ(nullptr, orphan->getScene());
}

} // namespace
} // namespace tesmo::test
