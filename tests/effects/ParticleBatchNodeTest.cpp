/*
 * Checks how a batch node keeps the quads of several particle systems in one texture atlas.
 * Systems made to fill up at their first update join the fixture's batch, and a child's atlas
 * index is then the first quad of the range it owns there. The tests add, reorder, remove and
 * misuse children, then compare tags, indexes and raw quad bytes with what was there before. Order
 * matters in them: the quads have distinct contents to compare only once the children have been
 * updated.
 */
#include "effects/ParticleBatchNode.h"

#include "effects/ParticleFixtures.h"
#include "effects/ParticleSystemQuad.h"
#include "renderer/GLCallTable.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/GLCallRecorder.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

namespace tesmo::test
{
namespace
{

// A quad system whose particle records a test may reach.
class OpenSystem : public ParticleSystemQuad
{
public:
    // The huge emission rate fills the system in one update, since 1e9 a second over 1/60 s far
    // exceeds any count used here. The life of 100 s then keeps those particles alive through the
    // short steps the tests take. The position variance spreads them out, so that quads can be
    // told apart when they move.
    static OpenSystem* create(int count)
    {
        auto* system = new OpenSystem();
        if (!system->initWithTotalParticles(count))
        {
            // The object is not yet in the autorelease pool, so its creation reference has to be
            // dropped by hand.
            system->release();
            return nullptr;
        }
        system->autorelease();
        system->setLife(100.0f);
        system->setDuration(DURATION_INFINITY);
        system->setEmissionRate(1e9f);
        system->setStartSize(4.0f);
        system->setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
        system->setStartColor(Color4F(1.0f, 1.0f, 1.0f, 1.0f));
        system->setEndColor(Color4F(1.0f, 1.0f, 1.0f, 1.0f));
        system->setPosVar(Vec2(50.0f, 50.0f));
        return system;
    }
    // Hands out the system's own array, not a copy, so a test can shorten one particle's life in
    // place.
    sParticle* records() { return _particles; }
};

// Two by two pixels of four bytes make the 16 bytes, all 0xFF for opaque white.
Texture2D* whiteTexture()
{
    std::vector<unsigned char> pixels(16, 0xFF);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), 16, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2));
    texture->autorelease();
    return texture;
}

class ParticleBatchNodeTest : public SpriteResources
{
protected:
    void SetUp() override
    {
        SpriteResources::SetUp();
        // The fixture keeps a bare pointer and takes no reference. A test that drains the pool
        // must first give the batch a parent, or the pointer is left dangling.
        batch = ParticleBatchNode::createWithTexture(whiteTexture());
        ASSERT_NE(nullptr, batch);
    }

    // The systems of 100, 50 and 30 particles, added at z 0, 0 and -1.
    void addThree()
    {
        // The count doubles as the tag, so getChildByTag(30) finds the system of 30 particles. The
        // last one added has the lowest z and must go ahead of the other two.
        for (const auto& [count, z] : {std::pair{100, 0}, std::pair{50, 0}, std::pair{30, -1}})
        {
            OpenSystem* system = OpenSystem::create(count);
            batch->addChild(system, z, count);
        }
    }

    std::vector<int> tagsInOrder() const
    {
        std::vector<int> tags;
        for (Node* child : batch->getChildren())
            tags.push_back(child->getTag());
        return tags;
    }

    // The cast is unchecked and relies on the batch holding particle systems only, which
    // OnlyQuadSystemsThatFitTheAtlasJoin tests.
    std::vector<int> atlasIndexes() const
    {
        std::vector<int> indexes;
        for (Node* child : batch->getChildren())
            indexes.push_back(static_cast<ParticleSystem*>(child)->getAtlasIndex());
        return indexes;
    }

    // Copies the quads in use, so a snapshot stays as it was while the atlas is rewritten or
    // reallocated.
    std::vector<V3F_C4B_T2F_Quad> quads() const
    {
        TextureAtlas* atlas = batch->getTextureAtlas();
        const V3F_C4B_T2F_Quad* first = atlas->getQuads();
        return std::vector<V3F_C4B_T2F_Quad>(first, first + atlas->getTotalQuads());
    }

    // The sizes are compared first, which keeps memcmp inside both vectors. The comparison is by
    // bytes, so even a change in the last bit of a float counts as a difference.
    static bool same(const std::vector<V3F_C4B_T2F_Quad>& a, const std::vector<V3F_C4B_T2F_Quad>& b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(V3F_C4B_T2F_Quad)) == 0;
    }

    ParticleBatchNode* batch = nullptr;
};

TEST_F(ParticleBatchNodeTest, ChildrenTakeRangesInZOrder)
{
    addThree();
    EXPECT_EQ((std::vector<int>{30, 100, 50}), tagsInOrder());
    // Each range starts where the one before ends: 30 quads from 0, 100 from 30 and 50 from 130,
    // which makes 180 in all.
    EXPECT_EQ((std::vector<int>{0, 30, 130}), atlasIndexes());
    EXPECT_EQ(180, batch->getTextureAtlas()->getTotalQuads());
}

TEST_F(ParticleBatchNodeTest, ReorderingMovesTheRangeAndItsQuads)
{
    addThree();
    // Fills the quads with scattered particles. Without this step the ranges could hold equal
    // contents, and a failed move would go unnoticed.
    for (Node* child : batch->getChildren())
        static_cast<ParticleSystem*>(child)->update(1.0f / 60.0f);
    const std::vector<V3F_C4B_T2F_Quad> before = quads();
    Node* thirty = batch->getChildByTag(30);
    batch->reorderChild(thirty, 5);
    EXPECT_EQ((std::vector<int>{100, 50, 30}), tagsInOrder());
    EXPECT_EQ((std::vector<int>{0, 100, 150}), atlasIndexes());
    const std::vector<V3F_C4B_T2F_Quad> after = quads();
    // The 30 quads move from the front to index 150, behind the 100 and the 50. Those two keep
    // their order and slide down together by 30, so one comparison of 150 quads covers both.
    EXPECT_EQ(0, std::memcmp(&before[0], &after[150], 30 * sizeof(V3F_C4B_T2F_Quad)));
    EXPECT_EQ(0, std::memcmp(&before[30], &after[0], 150 * sizeof(V3F_C4B_T2F_Quad)));

    // Asking for the z the child already has must leave both the order and the quads as they are.
    batch->reorderChild(thirty, 5);
    EXPECT_TRUE(same(after, quads()));
    EXPECT_EQ((std::vector<int>{100, 50, 30}), tagsInOrder());
}

TEST_F(ParticleBatchNodeTest, RemovingAChildClosesItsRangeAndGivesItQuadsOfItsOwn)
{
    addThree();
    auto* hundred = static_cast<ParticleSystemQuad*>(batch->getChildByTag(100));
    // The batch's reference goes with the removal, so the test needs one of its own to look at the
    // system afterwards.
    hundred->retain();
    batch->removeChild(hundred, true);
    EXPECT_EQ((std::vector<int>{30, 50}), tagsInOrder());
    // With the 100 quads gone from 180, 80 remain, and the system of 50 starts at 30 instead of
    // 130.
    EXPECT_EQ((std::vector<int>{0, 30}), atlasIndexes());
    EXPECT_EQ(80, batch->getTextureAtlas()->getTotalQuads());
    EXPECT_EQ(nullptr, hundred->getBatchNode());
    EXPECT_NE(nullptr, hundred->getQuads());
    // Updating after the removal makes the system write its particles with no batch behind it,
    // into the quads it now owns.
    hundred->update(1.0f / 60.0f);
    hundred->release();

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(0, batch->getTextureAtlas()->getTotalQuads());
}

TEST_F(ParticleBatchNodeTest, AnEnterHandlerMayTakeAwayOrFreeTheSystemOrTheBatchItIsAddedTo)
{
    Node* root = Node::create();
    root->addChild(batch);
    show(root);
    // The enter callbacks below run inside addChild only if the batch is already running, so the
    // rest of the test depends on this.
    ASSERT_TRUE(batch->isRunning());

    // Taken away again by its own handler: it takes no quads here.
    OpenSystem* leaving = OpenSystem::create(10);
    leaving->setOnEnterCallback([this, leaving] { batch->removeChild(leaving, false); });
    batch->addChild(leaving, 0, 1);
    EXPECT_EQ(nullptr, leaving->getParent());
    EXPECT_EQ(0, batch->getTextureAtlas()->getTotalQuads());

    // Freed by its handler, the batch having been its last holder.
    OpenSystem* freed = OpenSystem::create(10);
    // The retain has to come before the drain, which takes away the pool's reference. The test's
    // reference is then the only one until addChild adds the batch's. The handler drops both, so
    // the system is destroyed while addChild is still at work on it.
    freed->retain();
    drainPool();
    freed->setOnEnterCallback(
        [this, freed]
        {
            batch->removeChild(freed, true);
            freed->release();
        });
    batch->addChild(freed, 0, 2);
    EXPECT_EQ(0, batch->getChildrenCount());
    EXPECT_EQ(0, batch->getTextureAtlas()->getTotalQuads());

    // The batch freed by the handler of the system it takes, its parent having been its last holder.
    OpenSystem* system = OpenSystem::create(10);
    // The handler captures this local copy, and the member is cleared because the batch does not
    // outlive the addChild below. The system itself was created after the drain, so the pool still
    // holds it when its parent is read.
    ParticleBatchNode* doomed = batch;
    batch = nullptr;
    system->setOnEnterCallback([root, doomed] { root->removeChild(doomed, true); });
    doomed->addChild(system, 0, 3);
    EXPECT_EQ(0, root->getChildrenCount());
    EXPECT_EQ(nullptr, system->getParent());
    // Draws a frame after the batch has gone, so that anything still referring to it would be used
    // here.
    pass();
}

TEST_F(ParticleBatchNodeTest, TheFirstChildsBlendBecomesTheBatchs)
{
    OpenSystem* additive = OpenSystem::create(5);
    additive->setBlendAdditive(true);
    batch->addChild(additive);
    EXPECT_EQ(BlendFunc::ADDITIVE, batch->getBlendFunc());
    // The second child has a different blend on purpose: the batch must keep the first one's.
    OpenSystem* plain = OpenSystem::create(5);
    plain->setBlendFunc(BlendFunc::DISABLE);
    batch->addChild(plain);
    EXPECT_EQ(BlendFunc::ADDITIVE, batch->getBlendFunc());
}

TEST_F(ParticleBatchNodeTest, ADyingParticleFreesItsQuadForTheNextBirth)
{
    OpenSystem* system = OpenSystem::create(5);
    batch->addChild(system);
    system->update(1.0f / 60.0f);
    ASSERT_EQ(5u, system->getParticleCount());
    // Stops further births, which would otherwise take the freed quad again within the same
    // update.
    system->setEmissionRate(0.0f);
    // A remaining life of 0.001 s runs out within the 0.01 s step, while the other four particles
    // have almost 100 s left.
    system->records()[3].timeToLive = 0.001f;
    system->update(0.01f);
    EXPECT_EQ(4u, system->getParticleCount());
    // The last live record moves into the gap at 3 and brings its quad 4 along. The freed quad 3
    // passes to record 4, just past the live ones, where the next birth will find it.
    EXPECT_EQ(4u, system->records()[3].atlasIndex);
    EXPECT_EQ(3u, system->records()[4].atlasIndex);
    const V3F_C4B_T2F_Quad& freed = batch->getTextureAtlas()->getQuads()[3];
    // All four corners at (0, 0) give the quad no area, so it draws nothing although it still lies
    // within the atlas's range. Summing absolute values keeps opposite signs from cancelling out.
    for (const V3F_C4B_T2F& corner : {freed.bl, freed.br, freed.tl, freed.tr})
        EXPECT_EQ(0.0f, std::abs(corner.vertices.x) + std::abs(corner.vertices.y));
}

TEST_F(ParticleBatchNodeTest, StrayCallsLeaveEveryChildsQuadsAlone)
{
    addThree();
    for (Node* child : batch->getChildren())
        static_cast<ParticleSystem*>(child)->update(1.0f / 60.0f);
    const std::vector<V3F_C4B_T2F_Quad> before = quads();

    Node* stranger = Node::create();
    batch->removeChild(stranger, true);
    batch->removeChildAtIndex(99, true);
    batch->removeChildAtIndex(-1, true);
    batch->disableParticle(-1);
    // The valid indexes run from 0 to 179, so this is the first one past the end, as -1 is the
    // last one before the start.
    batch->disableParticle(180);
    auto* thirty = static_cast<ParticleSystem*>(batch->getChildByTag(30));
    // A larger count would outgrow the 30 quads reserved for this child and run into its
    // neighbour's, so the count has to stay as it is.
    thirty->setTotalParticles(500);
    EXPECT_EQ(30, thirty->getTotalParticles());
    // One system is already a child and the other was never added; neither call may open a range
    // in the atlas.
    batch->insertChild(thirty, 5);
    batch->insertChild(OpenSystem::create(3), 0);
    batch->setTextureAtlas(nullptr);
    batch->setTexture(nullptr);
    EXPECT_TRUE(same(before, quads()));
    EXPECT_EQ((std::vector<int>{0, 30, 130}), atlasIndexes());
    EXPECT_EQ(3, batch->getChildrenCount());

    // A system told to write elsewhere still writes inside the atlas.
    thirty->setAtlasIndex(100000);
    thirty->update(1.0f / 60.0f);
    thirty->setAtlasIndex(-100000);
    thirty->update(1.0f / 60.0f);
    batch->removeChild(thirty, true);
    // Removal closes the right 30 quads even though the index last given to the child was far
    // outside the atlas.
    EXPECT_EQ((std::vector<int>{0, 100}), atlasIndexes());
}

TEST_F(ParticleBatchNodeTest, OnlyQuadSystemsThatFitTheAtlasJoin)
{
    // Neither a plain node nor a particle system without quads has anything to put in the atlas,
    // so both are turned away.
    batch->addChild(Node::create());
    batch->addChild(ParticleSystem::createWithTotalParticles(5));
    EXPECT_EQ(0, batch->getChildrenCount());
    // Past the 16384 quads one draw reaches, as far as memory allows.
    batch->addChild(OpenSystem::create(16000));
    // 16000 and 385 make 16385, one quad more than a single draw reaches.
    batch->addChild(OpenSystem::create(385));
    EXPECT_EQ(2, batch->getChildrenCount());
    EXPECT_EQ(16385, batch->getTextureAtlas()->getTotalQuads());
    // Filled up to one system short of the largest capacity.
    ASSERT_TRUE(batch->getTextureAtlas()->resizeCapacity(TextureAtlas::kMaxCapacity));
    // Raises the total to 384 below the maximum without adding children. A system of 385 is then
    // one too many, and one of 384 fits exactly.
    batch->getTextureAtlas()->increaseTotalQuadsWith(TextureAtlas::kMaxCapacity - 16385 - 384);
    batch->addChild(OpenSystem::create(385));
    EXPECT_EQ(2, batch->getChildrenCount());
    batch->addChild(OpenSystem::create(384));
    EXPECT_EQ(3, batch->getChildrenCount());
    EXPECT_EQ(TextureAtlas::kMaxCapacity, batch->getTextureAtlas()->getTotalQuads());

    EXPECT_NE(nullptr, ParticleBatchNode::createWithTexture(whiteTexture(), 20000));
    EXPECT_EQ(nullptr, ParticleBatchNode::createWithTexture(whiteTexture(), TextureAtlas::kMaxCapacity + 1));
    // A missing image still gives a usable batch, with room for 500 quads.
    ParticleBatchNode* missing = ParticleBatchNode::create("missing.png");
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(500, missing->getTextureAtlas()->getCapacity());
}

TEST_F(ParticleBatchNodeTest, TwoSystemsDrawInOneCallAndAnEmptyBatchInNone)
{
    {
        // The inner scope ends this recorder before the second one starts, so the two counts stay
        // apart.
        GLCallRecorder calls;
        show(batch);
        EXPECT_EQ(0, calls.count(&GLCallTable::drawElements));
    }
    batch->addChild(OpenSystem::create(200));
    batch->addChild(OpenSystem::create(300));
    // Lets the new children go through one frame first; the recorder then counts the calls of the
    // next frame alone.
    pass();
    GLCallRecorder calls;
    pass();
    EXPECT_EQ(1, calls.count(&GLCallTable::drawElements));
}

} // namespace
} // namespace tesmo::test
