// NodeGrid: drawing through an active grid, the order it visits in, and what it holds.

#include "effects/GridTestSupport.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "renderer/Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Notes its visits in a shared log.
class VisitNote : public Node
{
public:
    static VisitNote* create(std::vector<std::string>* log, std::string name)
    {
        auto* node = new VisitNote(log, std::move(name));
        node->autorelease();
        return node;
    }
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        _log->push_back(_name);
        Node::visit(renderer, transform, flags);
    }

private:
    VisitNote(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    std::vector<std::string>* _log;
    std::string _name;
};

class NodeGridTest : public GridViewTest
{
protected:
    // Four blocks of colour, none touching the window's edges.
    static NodeGrid* quarters()
    {
        return gridOver({block(kRed, 16, 16, 96, 96), block(kGreen, 144, 16, 96, 96),
                         block(kBlue, 16, 144, 96, 96), block(Pixel{255, 255, 255, 255}, 144, 144, 96, 96)});
    }
};

TEST_F(NodeGridTest, AnUndeformedGridShowsThePictureAsDrawnWithoutIt)
{
    // Under the 2D projection both pictures are rasterised alike, edges included.
    director->setProjection(Director::Projection::_2D);
    NodeGrid* node = quarters();
    show(node);
    const std::vector<std::uint8_t> plain = HeadlessGL::readPixels(0, 0, 256, 256);

    Grid3D* grid = Grid3D::create(Size(5, 3));
    ASSERT_NE(nullptr, grid);
    node->setGrid(grid);
    grid->setActive(true);
    pass();
    const std::vector<std::uint8_t> throughGrid = HeadlessGL::readPixels(0, 0, 256, 256);

    ASSERT_EQ(plain.size(), throughGrid.size());
    int differing = 0;
    for (size_t i = 0; i < plain.size(); i += 4)
    {
        for (size_t channel = 0; channel < 3; ++channel)
        {
            if (std::abs(int(plain[i + channel]) - int(throughGrid[i + channel])) > 1)
            {
                ++differing;
                break;
            }
        }
    }
    EXPECT_EQ(0, differing);
    EXPECT_TRUE(colourNear(kGreen, pixel(200, 60)));

    // Under the Director's 3D projection, away from the edges.
    director->setProjection(Director::Projection::_3D);
    pass();
    EXPECT_TRUE(colourNear(kGreen, pixel(200, 60)));
    EXPECT_TRUE(colourNear(kRed, pixel(60, 60)));
    EXPECT_TRUE(colourNear(kBlue, pixel(60, 200)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(128, 128)));
}

TEST_F(NodeGridTest, AnInactiveGridDrawsLikeAPlainNode)
{
    NodeGrid* node = quarters();
    Grid3D* grid = Grid3D::create(Size(2, 2));
    ASSERT_NE(nullptr, grid);
    node->setGrid(grid);
    grid->setVertex(Vec2(1, 1), Vec3(0, 0, 0));
    show(node);
    EXPECT_TRUE(colourNear(kRed, pixel(60, 60)));
    EXPECT_TRUE(colourNear(kBlue, pixel(60, 200)));
}

TEST_F(NodeGridTest, AnInvisibleNodeQueuesNothing)
{
    NodeGrid* node = quarters();
    node->setVisible(false);
    Renderer* renderer = director->getRenderer();
    const size_t queues = renderer->getRenderQueueCount();
    node->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(0, renderer->getRenderQueueSize(DEFAULT_RENDER_QUEUE));
    EXPECT_EQ(queues, renderer->getRenderQueueCount());
    renderer->render();
}

TEST_F(NodeGridTest, TheTargetIsVisitedBeforeEveryChild)
{
    std::vector<std::string> log;
    NodeGrid* node = NodeGrid::create();
    node->addChild(VisitNote::create(&log, "front"), 1);
    node->addChild(VisitNote::create(&log, "behind"), -1);
    node->setTarget(VisitNote::create(&log, "target"));
    show(node);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"target", "behind", "front"}),
              std::vector<std::string>(log.end() - 3, log.end()));
    EXPECT_EQ(nullptr, node->getTarget()->getParent()) << "the target is no child";
}

TEST_F(NodeGridTest, ATargetHoldingTheNodeIsRefused)
{
    NodeGrid* node = NodeGrid::create();
    Scene* scene = Scene::create();
    scene->addChild(node);
    director->runWithScene(scene);
    Node* kept = Node::create();
    node->setTarget(kept);

    // Its scene, or the node itself, would keep both alive for good: the target before stays.
    node->setTarget(scene);
    EXPECT_EQ(kept, node->getTarget());
    node->setTarget(node);
    EXPECT_EQ(kept, node->getTarget());
    node->setTarget(nullptr);
}

// Grids each the target of the one before, the last with a note as its target: the first grid and
// the four targets inside it are drawn, each after its own target; the rest are not.
TEST_F(NodeGridTest, TargetsNestOnlyAFewDeep)
{
    std::vector<std::string> log;
    std::vector<NodeGrid*> grids;
    for (int level = 0; level < 8; ++level)
    {
        grids.push_back(NodeGrid::create());
        grids.back()->addChild(VisitNote::create(&log, "level " + std::to_string(level)));
    }
    grids.back()->setTarget(VisitNote::create(&log, "deepest"));
    for (size_t i = grids.size() - 1; i > 0; --i)
        grids[i - 1]->setTarget(grids[i]);
    show(grids.front());
    log.clear();
    pass();
    EXPECT_EQ((std::vector<std::string>{"level 4", "level 3", "level 2", "level 1", "level 0"}), log);
}

TEST_F(NodeGridTest, SettingWhatTheNodeHoldsKeepsItAlive)
{
    NodeGrid* node = NodeGrid::create();
    auto* grid = new Grid3D();
    node->setGrid(grid);
    grid->release();
    node->setGrid(grid);
    EXPECT_EQ(1u, grid->getReferenceCount());
    EXPECT_EQ(grid, node->getGrid());

    auto* target = Node::create();
    node->setTarget(target);
    node->retain();
    PoolManager::getInstance()->getCurrentPool()->clear(); // the node's hold is the target's only one
    node->setTarget(target);
    EXPECT_EQ(1u, target->getReferenceCount());
    EXPECT_EQ(target, node->getTarget());
    node->setGrid(nullptr);
    node->setTarget(nullptr);
    EXPECT_EQ(nullptr, node->getGrid());
    node->release();
}

} // namespace
} // namespace tesmo::test
