/*
 * Exercises a batch node that draws a tree of sprites from one texture atlas, checking both the
 * tree and the quads behind it. The fixture makes a small texture and a batch on it; tests add
 * sprites, run a frame with the fixture helpers, then read the descendants, atlas indices, quads
 * or recorded GL calls. Much of it concerns ownership, because sprites and batches refer to each
 * other and either may be freed first. The later tests compare whole quads byte by byte between
 * sprites placed in different ways, and follow the dirty flags that decide what is rewritten.
 */
#include "sprites-text-menus/SpriteBatchNode.h"

#include "SpriteFixtures.h"
#include "core/StringUtils.h"
#include "core/WeakRef.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/Sprite.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <cstring>
#include <functional>
#include <vector>

namespace tesmo::test
{
namespace
{

class SpriteBatchNodeTest : public SpriteResources
{
protected:
    // Asks for capacity 0, which the batch turns into its default of 29 quads. A failed assertion
    // here keeps the test body from running, so tests use the batch without checking it.
    void SetUp() override
    {
        SpriteResources::SetUp();
        texture = plainTexture(16, 16);
        batch = SpriteBatchNode::createWithTexture(texture, 0);
        ASSERT_NE(nullptr, batch);
    }

    // Sprites share the fixture's texture, so a batch can take them. Nothing but the autorelease
    // pool holds the result: a test that drains the pool must retain it or add it to a parent
    // first.
    Sprite* sprite(int tag = -1)
    {
        Sprite* made = Sprite::createWithTexture(texture);
        made->setTag(tag);
        return made;
    }

    // Reads the batch's own descendant list, whose positions are the atlas indices. Tags make the
    // order readable when a comparison fails.
    std::vector<int> tagsInAtlasOrder() const
    {
        std::vector<int> tags;
        for (Sprite* descendant : batch->getDescendants())
            tags.push_back(descendant->getTag());
        return tags;
    }

    // A hidden sprite keeps its place in the atlas with all four corners collapsed to zero. The
    // comparison is exact, so a sprite that is merely scaled to nothing elsewhere does not count.
    static bool allVerticesAtOrigin(const V3F_C4B_T2F_Quad& quad)
    {
        const Vec3 zero;
        return quad.bl.vertices == zero && quad.br.vertices == zero && quad.tl.vertices == zero &&
               quad.tr.vertices == zero;
    }

    Texture2D* texture = nullptr;
    // Held by the pool or by a parent, not by the fixture; a test that lets it go sets this to
    // null.
    SpriteBatchNode* batch = nullptr;
};

TEST_F(SpriteBatchNodeTest, TheAtlasGrowsByAThirdUpToItsLargestCapacity)
{
    TextureAtlas* atlas = batch->getTextureAtlas();
    EXPECT_EQ(29, atlas->getCapacity());
    for (int i = 0; i < 29; ++i)
        batch->addChild(sprite());
    EXPECT_EQ(29, atlas->getCapacity());
    batch->addChild(sprite());
    // The thirtieth sprite does not fit into 29, and the new capacity is (29 + 1) * 4 / 3 = 40.
    EXPECT_EQ(40, atlas->getCapacity());

    // Past the 16384 quads one draw reaches, as far as memory allows.
    while (batch->getChildrenCount() < 16384 + 100)
        batch->addChild(sprite());
    EXPECT_GE(atlas->getCapacity(), 16384 + 100);
    // One quad for each child, so none was lost in the many times the atlas was enlarged on the
    // way.
    EXPECT_EQ(16384 + 100, atlas->getTotalQuads());

    // A full atlas at the largest capacity takes no more.
    SpriteBatchNode* full = SpriteBatchNode::createWithTexture(texture, TextureAtlas::kMaxCapacity);
    ASSERT_NE(nullptr, full);
    // Marks every quad as used without making a sprite for each, which would be far too many to
    // add one by one.
    full->getTextureAtlas()->increaseTotalQuadsWith(TextureAtlas::kMaxCapacity);
    Sprite* refused = sprite();
    full->addChild(refused);
    // A refused sprite must be left as it was, with neither parent nor batch; half of the link
    // would make it write into an atlas where it has no quad.
    EXPECT_EQ(nullptr, refused->getParent());
    EXPECT_EQ(nullptr, refused->getBatchNode());
    EXPECT_EQ(0, full->getChildrenCount());
    EXPECT_FALSE(full->appendChild(refused));
    EXPECT_EQ(TextureAtlas::kMaxCapacity, full->getTextureAtlas()->getCapacity());
}

// The valid range is 0 to kMaxCapacity: the growth test creates a batch at exactly that upper
// limit, and one more or one less than zero gives null.
TEST_F(SpriteBatchNodeTest, ACapacityTheAtlasRefusesGivesNoBatchNode)
{
    EXPECT_EQ(nullptr, SpriteBatchNode::createWithTexture(texture, TextureAtlas::kMaxCapacity + 1));
    EXPECT_EQ(nullptr, SpriteBatchNode::createWithTexture(texture, -1));
}

// Children with a negative z come before their parent, the others after it, each group by rising
// z. Added as 2, 0, -1, they end up as -1, parent, 0, 2.
TEST_F(SpriteBatchNodeTest, ChildrenTakeTheirPlaceInTheAtlasByZOrder)
{
    Sprite* parent = sprite(100);
    batch->addChild(parent, 0);
    parent->addChild(sprite(2), 2);
    parent->addChild(sprite(0), 0);
    parent->addChild(sprite(-1), -1);
    show(batch);
    EXPECT_EQ((std::vector<int>{-1, 100, 0, 2}), tagsInAtlasOrder());
    for (size_t i = 0; i < batch->getDescendants().size(); ++i)
        EXPECT_EQ(static_cast<ssize_t>(i), batch->getDescendants()[i]->getAtlasIndex());
    // The parent's own quad is at 1, behind its child of z -1. This asks for something else, where
    // the subtree of the batch's first child begins, and that is 0.
    EXPECT_EQ(0, batch->atlasIndexForChild(parent, 0));
}

TEST_F(SpriteBatchNodeTest, ARemovalShiftsTheLaterIndicesDown)
{
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 4; ++i)
    {
        sprites.push_back(sprite(i));
        batch->addChild(sprites.back());
    }
    // The batch's reference goes with the removal, and the sprite is still inspected afterwards.
    sprites[1]->retain();
    batch->removeChild(sprites[1], true);
    EXPECT_EQ((std::vector<int>{0, 2, 3}), tagsInAtlasOrder());
    EXPECT_EQ(1, sprites[2]->getAtlasIndex());
    EXPECT_EQ(2, sprites[3]->getAtlasIndex());
    EXPECT_EQ(3, batch->getTextureAtlas()->getTotalQuads());
    // With -1 and no batch the sprite can no longer write over the quad that sprite 2 has moved
    // into.
    EXPECT_EQ(-1, sprites[1]->getAtlasIndex());
    EXPECT_EQ(nullptr, sprites[1]->getBatchNode());
    sprites[1]->release();

    // Positions outside the children do nothing.
    batch->removeChildAtIndex(3, true);
    // Three children are left, so 3 is one past the end and -1 one before the start; both leave
    // the count alone.
    batch->removeChildAtIndex(-1, true);
    EXPECT_EQ(3, batch->getChildrenCount());
    batch->removeChildAtIndex(0, true);
    EXPECT_EQ((std::vector<int>{2, 3}), tagsInAtlasOrder());
}

TEST_F(SpriteBatchNodeTest, AnInvisibleSpriteHidesItsSpriteChildrenInTheAtlas)
{
    Sprite* parent = sprite(1);
    parent->setPosition(50, 50);
    Sprite* child = sprite(2);
    child->setPosition(5, 5);
    parent->addChild(child);
    batch->addChild(parent);
    show(batch);
    // This pointer is used again after the second frame. That holds because no sprite is added in
    // between, so the atlas is not enlarged and its quads stay where they are.
    const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    EXPECT_FALSE(allVerticesAtOrigin(quads[0]));
    EXPECT_FALSE(allVerticesAtOrigin(quads[1]));

    // The child's own flag stays true. Its quad has to collapse because of its parent, since the
    // atlas is drawn as a whole and nothing skips single quads.
    parent->setVisible(false);
    batch->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    director->getRenderer()->render();
    EXPECT_TRUE(allVerticesAtOrigin(quads[0]));
    EXPECT_TRUE(allVerticesAtOrigin(quads[1]));
}

TEST_F(SpriteBatchNodeTest, AnEmptyBatchQueuesNothingAndAFullOneDrawsInOneCall)
{
    {
        // Lives in a block of its own, so that it is gone before the second recorder takes over.
        GLCallRecorder calls;
        show(batch);
        EXPECT_EQ(0, calls.count(&GLCallTable::drawElements));
    }
    for (int i = 0; i < 500; ++i)
    {
        Sprite* child = sprite();
        // Lays the sprites out in rows of 25, 20 pixels apart: number 26 is at (20, 20), number
        // 499 at (480, 380).
        child->setPosition(static_cast<float>(i % 25) * 20, static_cast<float>(i / 25) * 20);
        batch->addChild(child);
    }
    GLCallRecorder calls;
    pass();
    EXPECT_EQ(1, calls.count(&GLCallTable::drawElements));
}

// The first frame uploads the quads and is not recorded. A second one with nothing altered must
// reach neither of the two buffer upload calls.
TEST_F(SpriteBatchNodeTest, NothingChangedUploadsNothing)
{
    for (int i = 0; i < 10; ++i)
        batch->addChild(sprite());
    show(batch);
    GLCallRecorder calls;
    pass();
    EXPECT_EQ(0, calls.count(&GLCallTable::bufferSubData) + calls.count(&GLCallTable::bufferData));
}

TEST_F(SpriteBatchNodeTest, DescriptionNamesTheTag)
{
    batch->setTag(7);
    EXPECT_EQ("<SpriteBatchNode | tag = 7>", batch->getDescription());
}

// A sprite keeps a plain pointer to its batch and atlas, so the batch has to clear it in every
// sprite that names it when it is destroyed. Otherwise the colour changes below would write into
// freed memory.
TEST_F(SpriteBatchNodeTest, ADescendantOutlivingItsBatchRendersItself)
{
    Sprite* kept = sprite();
    Sprite* grandChild = sprite();
    kept->addChild(grandChild);
    batch->addChild(kept);
    kept->retain();
    // Told its batch, as a script may, without being drawn by it.
    Sprite* told = sprite();
    told->retain();
    told->setBatchNode(batch);
    batch->retain();
    // Balances the retain above it, so the pool's reference is the last one and the drain destroys
    // the batch. The pointer is cleared because the fixture must not use it again.
    batch->release();
    batch = nullptr;
    drainPool();
    EXPECT_EQ(nullptr, kept->getBatchNode());
    EXPECT_EQ(nullptr, kept->getTextureAtlas());
    EXPECT_EQ(nullptr, grandChild->getBatchNode());
    kept->setColor(Color3B(10, 20, 30));
    grandChild->setColor(Color3B(10, 20, 30));
    // Without a batch the colour goes into the sprite's own quad, ready for it to draw itself.
    EXPECT_EQ(Color4B(10, 20, 30, 255), kept->getQuad().tl.colors);
    kept->release();
    // This sprite was never a descendant, so clearing only the descendants would miss it.
    EXPECT_EQ(nullptr, told->getBatchNode());
    told->setAtlasIndex(0);
    told->setColor(Color3B(1, 2, 3));
    told->release();
}

TEST_F(SpriteBatchNodeTest, AnEnterHandlerMayTakeAwayOrFreeTheChildOrTheBatchItIsAddedTo)
{
    Node* root = Node::create();
    // The batch must be running, because only then does addChild call the child's enter handler
    // before it returns, in the middle of the batch's own work.
    root->addChild(batch);
    show(root);
    ASSERT_TRUE(batch->isRunning());

    // Taken away again by its own handler: not the batch's, so not drawn by it.
    Sprite* leaving = sprite(1);
    leaving->setOnEnterCallback([this, leaving] { batch->removeChild(leaving, false); });
    batch->addChild(leaving);
    EXPECT_EQ(nullptr, leaving->getParent());
    EXPECT_EQ(nullptr, leaving->getBatchNode());
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(0, batch->getTextureAtlas()->getTotalQuads());

    // Freed by its handler, the batch having been its last holder, however it was added: each
    // overload holds the child until the batch is done with it.
    const struct
    {
        const char* way;
        std::function<void(SpriteBatchNode*, Sprite*)> add;
    } ways[] = {
        {"alone", [](SpriteBatchNode* to, Sprite* child) { to->addChild(child); }},
        {"with z", [](SpriteBatchNode* to, Sprite* child) { to->addChild(child, 2); }},
        {"with a tag", [](SpriteBatchNode* to, Sprite* child) { to->addChild(child, 0, 5); }},
        {"with a name", [](SpriteBatchNode* to, Sprite* child) { to->addChild(child, 0, "freed"); }},
    };
    for (const auto& each : ways)
    {
        SCOPED_TRACE(each.way);
        Sprite* freed = sprite(2);
        freed->retain();
        // After the drain the retain just above is the only reference. The batch adds another, and
        // the handler gives up both, so the sprite survives until addChild returns only by the
        // hold that call has on it.
        drainPool();
        WeakRef<Sprite> watch(freed);
        freed->setOnEnterCallback(
            [this, freed]
            {
                batch->removeChild(freed, true);
                freed->release();
            });
        each.add(batch, freed);
        // The hold must end with the call too: a sprite still alive here would be leaked.
        EXPECT_TRUE(watch.expired());
        EXPECT_TRUE(batch->getDescendants().empty());
        EXPECT_EQ(0, batch->getTextureAtlas()->getTotalQuads());
        EXPECT_EQ(0, batch->getChildrenCount());
    }

    // The batch freed by the handler of the child it takes, its parent having been its last holder.
    Sprite* child = sprite(3);
    // The drains above have taken the pool's reference, so the root alone keeps the batch. The
    // removal in the handler therefore leaves it alive only as long as addChild itself holds it,
    // and the pointer is not used after that call.
    SpriteBatchNode* doomed = batch;
    batch = nullptr;
    child->setOnEnterCallback([root, doomed] { root->removeChild(doomed, true); });
    doomed->addChild(child, 0, 3);
    EXPECT_EQ(0, root->getChildrenCount());
    EXPECT_EQ(nullptr, child->getParent());
    // One more frame, to see that the renderer was left with nothing from the freed batch.
    pass();
}

TEST_F(SpriteBatchNodeTest, ASpriteMovesFromOneBatchToAnother)
{
    // Keeps the batch through the drain further down.
    batch->retain();
    Sprite* moving = sprite(1);
    moving->retain();
    SpriteBatchNode* other = SpriteBatchNode::createWithTexture(texture, 0);
    other->appendChild(moving);
    // A sprite already in this batch is refused, so it cannot get two quads.
    EXPECT_FALSE(other->appendChild(moving));
    EXPECT_EQ(1u, other->getDescendants().size());
    // Appending to a second batch takes the sprite out of the first, quad included, so it is never
    // drawn twice.
    batch->appendChild(moving);
    EXPECT_TRUE(other->getDescendants().empty());
    EXPECT_EQ(0, other->getTextureAtlas()->getTotalQuads());
    EXPECT_EQ(batch, moving->getBatchNode());
    moving->release();
    drainPool();
    // The batch does not own what is appended to it. Once the retain and the pool's reference are
    // gone the sprite is destroyed, and it must take itself off the list.
    EXPECT_TRUE(batch->getDescendants().empty());
    batch->release();
}

TEST_F(SpriteBatchNodeTest, ForeignSpritesAndIndicesWriteNothing)
{
    for (int i = 0; i < 3; ++i)
        batch->addChild(sprite());
    show(batch);
    TextureAtlas* atlas = batch->getTextureAtlas();
    // Copies the full capacity and not just the three quads in use, so a stray write to an unused
    // quad is noticed as well.
    const std::vector<V3F_C4B_T2F_Quad> before(atlas->getQuads(), atlas->getQuads() + atlas->getCapacity());

    // A descendant sent past the quads in use.
    Sprite* descendant = batch->getDescendants()[1];
    // 99 lies outside the 29 quads of memory, while 20 is inside it but beyond the three in use.
    // Neither may be written to.
    descendant->setAtlasIndex(99);
    descendant->setColor(Color3B::RED);
    descendant->setAtlasIndex(20);
    descendant->setColor(Color3B::BLUE);
    // A sprite that is no descendant, told it belongs to the batch.
    Sprite* foreign = sprite();
    foreign->setBatchNode(batch);
    foreign->setColor(Color3B::GREEN);
    foreign->setPosition(3, 3);
    foreign->updateTransform();
    foreign->setBatchNode(nullptr);

    EXPECT_EQ(3, atlas->getTotalQuads());
    EXPECT_EQ(0, std::memcmp(before.data(), atlas->getQuads(), before.size() * sizeof(V3F_C4B_T2F_Quad)));
    // Puts the index back in line with the sprite's place in the list before the batch is torn
    // down.
    descendant->setAtlasIndex(1);
}

TEST_F(SpriteBatchNodeTest, ABatchedSpriteKeepsTheBatchTexture)
{
    Texture2D* other = plainTexture(32, 32);
    Sprite* stranger = Sprite::createWithTexture(other, Rect(0, 0, 8, 8));
    batch->addChild(stranger);
    // The call changes nothing while the sprite is batched: the batch draws with its own texture,
    // whatever the sprite holds.
    stranger->setTexture(plainTexture(4, 4));
    EXPECT_EQ(other, stranger->getTexture());
    // Its coordinates address the batch's 16-pixel texture.
    stranger->setTextureRect(Rect(0, 0, 8, 8));
    // The right edge at pixel 8 of the batch's 16 is 0.5. Measured on the sprite's own 32-pixel
    // texture it would be 0.25.
    EXPECT_FLOAT_EQ(0.5f, stranger->getQuad().br.texCoords.u);
    EXPECT_EQ(StringUtils::format("<Sprite | Tag = -1, TextureID = %d>", static_cast<int>(texture->getName())),
              stranger->getDescription());
}

TEST_F(SpriteBatchNodeTest, ANewTextureIsWhatTheBatchDrawsAndSetsItsBlending)
{
    // Loaded from a file, its colours premultiplied; the new one, made from raw colours, not.
    Texture2D* red = director->getTextureCache()->addImage(writePng("red.png", 16, 16, {255, 0, 0, 255}));
    ASSERT_NE(nullptr, red);
    ASSERT_TRUE(red->hasPremultipliedAlpha());
    SpriteBatchNode* painted = SpriteBatchNode::createWithTexture(red, 0);
    ASSERT_NE(nullptr, painted);
    Sprite* block = Sprite::createWithTexture(red);
    block->setAnchorPoint(Vec2::ZERO);
    // Enlarges 16 pixels to 64, so from (20, 20) the block reaches (84, 84), and the pixel read at
    // (52, 52) is its centre, far from any edge.
    block->setScale(4.0f);
    block->setPosition(Vec2(20, 20));
    painted->addChild(block);
    show(painted);
    EXPECT_EQ(Rgba({255, 0, 0, 255}), HeadlessGL::readPixel(52, 52));
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED, painted->getBlendFunc());

    std::vector<unsigned char> greenPixels;
    for (int i = 0; i < 16 * 16; ++i)
        greenPixels.insert(greenPixels.end(), {0, 255, 0, 255});
    auto* green = new Texture2D();
    ASSERT_TRUE(green->initWithData(greenPixels.data(), static_cast<ssize_t>(greenPixels.size()),
                                    Texture2D::PixelFormat::RGBA8888, 16, 16, Size(16, 16)));
    // The pool takes over only after the texture has been filled; until then it belongs to this
    // test.
    green->autorelease();
    painted->setTexture(green);
    EXPECT_EQ(green, painted->getTexture());
    // The blend function follows the new texture's alpha kind. The block was made with the red
    // texture and still comes out green, as the batch binds its own.
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, painted->getBlendFunc());
    pass();
    EXPECT_EQ(Rgba({0, 255, 0, 255}), HeadlessGL::readPixel(52, 52));
}

// A plain node has no quad, so a batch could not draw it. The rule is checked at each way in:
// directly, inside a sprite's subtree, and under a sprite that is already batched.
TEST_F(SpriteBatchNodeTest, OnlySpriteTreesAreBatched)
{
    batch->addChild(Node::create());
    EXPECT_EQ(0, batch->getChildrenCount());

    Sprite* withNodeChild = sprite();
    withNodeChild->addChild(Node::create());
    batch->addChild(withNodeChild);
    EXPECT_EQ(0, batch->getChildrenCount());

    Sprite* parent = sprite();
    batch->addChild(parent);
    parent->addChild(Node::create());
    // The batch refused this sprite above, so it has no parent yet and is turned down here purely
    // for the node below it.
    parent->addChild(withNodeChild);
    EXPECT_EQ(0, parent->getChildrenCount());
    EXPECT_EQ(1u, batch->getDescendants().size());

    // Removing a node that is not a batched sprite does only the node part.
    parent->removeChild(Node::create(), true);
    batch->removeChild(Node::create(), true);
    EXPECT_EQ(1u, batch->getDescendants().size());
}

// The batch exists but has no texture. It still takes children, and the frame passes without a
// draw call.
TEST_F(SpriteBatchNodeTest, AnImageThatDidNotLoadGivesABatchThatDrawsNothing)
{
    SpriteBatchNode* broken = SpriteBatchNode::create("missing.png");
    ASSERT_NE(nullptr, broken);
    EXPECT_EQ(nullptr, broken->getTexture());
    broken->addChild(sprite());
    GLCallRecorder calls;
    show(broken);
    EXPECT_EQ(0, calls.count(&GLCallTable::drawElements));
}

// Follows the path where a caller picks the atlas index itself: the quad is inserted first, then
// the sprite is entered in the descendant list at the same position. 29 letters fill the atlas and
// the next one enlarges it.
TEST_F(SpriteBatchNodeTest, QuadsPlacedByIndexGrowTheAtlas)
{
    for (int i = 0; i < 29; ++i)
    {
        Sprite* letter = sprite(i);
        batch->insertQuadFromSprite(letter, i);
        batch->addSpriteWithoutQuad(letter, i, i);
    }
    Sprite* last = sprite(29);
    batch->insertQuadFromSprite(last, 29);
    EXPECT_EQ(40, batch->getTextureAtlas()->getCapacity());
    EXPECT_EQ(30, batch->getTextureAtlas()->getTotalQuads());
    EXPECT_EQ(29, last->getAtlasIndex());
    // An index past the quads in use is refused.
    Sprite* gap = sprite();
    // 35 would fit into the capacity of 40 but leave unused quads from 30 to 34 in between, so the
    // limit is the number in use, not the capacity.
    batch->insertQuadFromSprite(gap, 35);
    EXPECT_EQ(nullptr, gap->getBatchNode());
    EXPECT_EQ(30, batch->getTextureAtlas()->getTotalQuads());
    // This sprite got a quad but was not entered in the descendant list, so its link to the batch
    // is undone by hand.
    last->setBatchNode(nullptr);
}

// What a script may set on a batched sprite of the 16 x 16 texture.
struct SpriteState
{
    // The cases below name just the fields they change. Designated initializers must follow the
    // order of declaration, so moving a field here can stop them compiling.
    Vec2 position;
    Vec2 scale{1, 1};
    Vec2 anchor{0.5f, 0.5f};
    bool ignoreAnchor = false;
    float z = 0;
    bool flipped = false;
    Rect rect{0, 0, 16, 16};
    Size untrimmed{16, 16};
    float rotation = 0;
    float skewX = 0;
    // Asks for the matrix before the frame, so the frame finds it built.
    bool buildMatrix = false;
    // Sets the position and scale as a matrix as well, after the setters.
    bool asMatrix = false;
};

// Sets every plain field each time, so a state that leaves one out restores its default: "turned"
// goes from 30 degrees back to 0 that way. The two matrix flags are handled last, since a later
// setter would alter what they built.
void applyState(Sprite* sprite, const SpriteState& state)
{
    sprite->setTextureRect(state.rect, false, state.untrimmed);
    sprite->setFlippedX(state.flipped);
    sprite->setFlippedY(state.flipped);
    sprite->setAnchorPoint(state.anchor);
    sprite->ignoreAnchorPointForPosition(state.ignoreAnchor);
    sprite->setScale(state.scale.x, state.scale.y);
    sprite->setRotation(state.rotation);
    sprite->setSkewX(state.skewX);
    sprite->setPositionZ(state.z);
    sprite->setPosition(state.position);
    if (state.buildMatrix)
        sprite->getNodeToParentTransform();
    if (state.asMatrix)
    {
        // Translates first and scales second, so the offset is not scaled. It holds neither anchor
        // nor z, unlike the matrix the setters lead to.
        Mat4 matrix;
        Mat4::createTranslation(state.position.x, state.position.y, 0, &matrix);
        matrix.scale(Vec3(state.scale.x, state.scale.y, 1));
        sprite->setNodeToParentTransform(matrix);
    }
}

TEST_F(SpriteBatchNodeTest, ASpriteThatOnlyMovesAndScalesPutsTheQuadItsMatrixGives)
{
    // A sprite without children whose matrix only scales and translates places its corners from
    // its scale and translation; a sprite with a child always goes through its whole matrix. Twins
    // set alike, one of each kind, put the same quad into the atlas, in the first frame and after
    // a change.
    struct Case
    {
        const char* name;
        SpriteState first;
        SpriteState then;
    };
    const Case cases[] = {
        {"moved", {.position = {37.5f, -12.25f}}, {.position = {39, -14.5f}}},
        {"scaled",
         {.position = {100, 80}, .scale = {1.75f, 1.75f}},
         {.position = {100, 80}, .scale = {0.5f, 0.5f}}},
        {"mirrored by its scale",
         {.position = {10, 20}, .scale = {-0.5f, 3}},
         {.position = {10, 20}, .scale = {-0.5f, -1}}},
        {"scaled to nothing", {.position = {5, 5}, .scale = {0, 0}}, {.position = {6, 4}, .scale = {0, 0}}},
        {"anchored off centre",
         {.position = {64, 32}, .anchor = {0.3f, 0.9f}},
         {.position = {64, 32}, .anchor = {1, 0}}},
        {"anchor ignored",
         {.position = {7, 9}, .scale = {2, 2}, .ignoreAnchor = true},
         {.position = {8, 7}, .scale = {2, 2}, .ignoreAnchor = true}},
        {"raised", {.position = {30, 40}, .z = 4}, {.position = {30, 40}, .z = -2}},
        {"flipped", {.position = {50, 60}, .flipped = true}, {.position = {51, 58}, .flipped = true}},
        {"trimmed",
         {.position = {8, 8}, .rect = {2, 3, 9, 5}, .untrimmed = {16, 12}},
         {.position = {9, 8}, .rect = {2, 3, 9, 5}, .untrimmed = {16, 12}}},
        {"larger than its untrimmed size",
         {.position = {20, 20}, .untrimmed = {6, 4}},
         {.position = {21, 19}, .untrimmed = {6, 4}}},
        {"turned", {.position = {90, 90}, .rotation = 30}, {.position = {90, 90}}},
        {"skewed", {.position = {90, 90}, .skewX = 20}, {.position = {90, 90}}},
        {"matrix built before the frame",
         {.position = {3, 4}, .buildMatrix = true},
         {.position = {3, 4}, .scale = {3, 3}, .buildMatrix = true}},
        {"matrix set directly",
         {.position = {12, 34}, .scale = {1.5f, 0.25f}, .asMatrix = true},
         {.position = {2, 3}, .asMatrix = true}},
    };
    // Each pair takes three quads, the lone sprite, the parent and the parent's child, so quads
    // are found by the sprite's atlas index and not by the case number.
    struct Twins
    {
        Sprite* lone;
        Sprite* parent;
    };
    std::vector<Twins> twins;
    for (const Case& each : cases)
    {
        Twins pair{sprite(), sprite()};
        pair.parent->addChild(sprite());
        batch->addChild(pair.lone);
        batch->addChild(pair.parent);
        applyState(pair.lone, each.first);
        applyState(pair.parent, each.first);
        twins.push_back(pair);
    }
    const auto expectTwinsAlike = [&](const char* frame)
    {
        // Fetched anew on each call: fourteen cases need 42 quads, more than the atlas starts
        // with, and enlarging it may move them.
        const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
        for (size_t i = 0; i < twins.size(); ++i)
        {
            const V3F_C4B_T2F_Quad& lone = quads[twins[i].lone->getAtlasIndex()];
            const V3F_C4B_T2F_Quad& parent = quads[twins[i].parent->getAtlasIndex()];
            // Compares bytes, so even a difference in the last bit or a zero of the other sign
            // counts. Both ways of placing must do their arithmetic to the same result.
            EXPECT_EQ(0, std::memcmp(&lone, &parent, sizeof(lone))) << cases[i].name << ", " << frame;
            // Two quads that were hidden or never written would be equal as well. Even the case
            // scaled to nothing passes, its corners meeting at (5, 5) and then (6, 4).
            EXPECT_FALSE(allVerticesAtOrigin(lone)) << cases[i].name << ", " << frame;
        }
    };
    show(batch);
    expectTwinsAlike("first frame");
    for (size_t i = 0; i < twins.size(); ++i)
    {
        // Some changes switch the way a lone sprite is placed. "turned" and "skewed" need the
        // whole matrix in the first frame and only a translation in the second.
        applyState(twins[i].lone, cases[i].then);
        applyState(twins[i].parent, cases[i].then);
    }
    pass();
    expectTwinsAlike("after a change");
}

TEST_F(SpriteBatchNodeTest, AChildAddedToAMovedSpriteIsPlacedThroughItsParent)
{
    // The parent moved and scaled as a lone sprite before its child came; the same tree built
    // before it was batched is the reference.
    const auto setParent = [](Sprite* parent)
    {
        // The anchor is the centre of 16 pixels, so at scale 2 the corner lies 16 left of and
        // below the position, at (24, 14).
        parent->setPosition(40, 30);
        parent->setScale(2.0f);
    };
    const auto makeChild = [this]
    {
        Sprite* child = sprite();
        child->setPosition(5, 6);
        return child;
    };
    Sprite* grown = sprite();
    batch->addChild(grown);
    show(batch);
    setParent(grown);
    // Draws the moved parent while it has no child yet. The child added next needs the parent's
    // matrix, which must then be right even if this frame could do without it.
    pass();
    grown->addChild(makeChild());

    Sprite* built = sprite();
    setParent(built);
    built->addChild(makeChild());
    batch->addChild(built);
    pass();

    const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    const V3F_C4B_T2F_Quad& grownChild =
        quads[static_cast<Sprite*>(grown->getChildren().at(0))->getAtlasIndex()];
    const V3F_C4B_T2F_Quad& builtChild =
        quads[static_cast<Sprite*>(built->getChildren().at(0))->getAtlasIndex()];
    EXPECT_EQ(0, std::memcmp(&grownChild, &builtChild, sizeof(grownChild)));
    // The child's corner (-3, -2) from its anchor, doubled, from the parent's (24, 14).
    EXPECT_EQ(Vec3(18, 10, 0), grownChild.bl.vertices);
}

TEST_F(SpriteBatchNodeTest, TheDirtyFlagsHoldWhatTheSettersLeftWhenEverTheyAreRead)
{
    // A setter marks its sprite and the sprite's sprite descendants, once until they are updated;
    // isDirty, setDirty, setDirtyRecursively and the child lists find the marks as the setter
    // left them, in a batch and out of one.
    struct Case
    {
        const char* name;
        // The grandchild is not passed in, since it is marked or cleared only through those above
        // it.
        std::function<void(Sprite* parent, Sprite* child, Sprite* other)> steps;
        // Parent, child, grandchild, other: a sprite that joins or leaves the tree.
        std::vector<bool> dirty;
        // Where a batch differs: it marks a sprite it takes, clears one that leaves it and updates.
        std::vector<bool> dirtyInBatch = {};
    };
    const Case cases[] = {
        {"moved", [](Sprite* p, Sprite*, Sprite*) { p->setPosition(3, 4); }, {true, true, true, false}},
        {"child cleared after",
         [](Sprite* p, Sprite* c, Sprite*)
         {
             p->setPosition(3, 4);
             c->setDirty(false);
         },
         {true, false, true, false}},
        {"parent cleared after",
         [](Sprite* p, Sprite*, Sprite*)
         {
             p->setScale(2);
             p->setDirty(false);
         },
         {false, true, true, false}},
        {"cleared, then moved again",
         [](Sprite* p, Sprite*, Sprite*)
         {
             p->setPosition(3, 4);
             p->setDirty(false);
             // The move adds no mark. The sprite was already marked since its last update, and
             // setDirty(false) resets the flag without counting as an update, so the parent stays
             // clear.
             p->setPosition(5, 6);
         },
         {false, true, true, false}},
        {"cleared recursively after",
         [](Sprite* p, Sprite*, Sprite*)
         {
             p->setRotation(30);
             // Despite the argument, the descendants are still marked afterwards; only the sprite
             // itself ends up clear.
             p->setDirtyRecursively(false);
         },
         {false, true, true, false}},
        {"child moved",
         [](Sprite*, Sprite* c, Sprite*) { c->setPosition(1, 1); },
         {false, true, true, false}},
        {"child updated alone",
         [](Sprite* p, Sprite* c, Sprite*)
         {
             p->setPosition(3, 4);
             // In a batch this rewrites the child and the grandchild and clears both. Outside one
             // it leaves the flags as they were.
             c->updateTransform();
         },
         {true, true, true, false},
         {true, false, false, false}},
        {"child joins after",
         [](Sprite* p, Sprite*, Sprite* o)
         {
             p->setPosition(3, 4);
             // The parent was marked before the newcomer arrived, so its mark does not reach it. A
             // batch marks the newcomer itself, because its quad has yet to be written.
             p->addChild(o);
         },
         {true, true, true, false},
         {true, true, true, true}},
        {"child leaves after",
         [](Sprite* p, Sprite*, Sprite* o)
         {
             p->addChild(o);
             p->setDirty(false);
             o->setDirtyRecursively(false);
             p->setSkewX(10);
             // Marked by the skew while still a child. Outside a batch it takes the mark along,
             // whereas leaving a batch clears it.
             p->removeChild(o, false);
         },
         {true, true, true, true},
         {true, true, true, false}},
    };
    // Visits the root directly, so the tree needs no scene and nothing else is drawn with it.
    const auto drawFrame = [this](Node* root)
    {
        root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
        director->getRenderer()->render();
    };
    for (const bool batched : {false, true})
    {
        for (const Case& each : cases)
        {
            Sprite* parent = sprite();
            Sprite* child = sprite();
            Sprite* grandchild = sprite();
            Sprite* other = sprite();
            // It may be without a parent at the end of a case, and its flag is still read then.
            other->retain();
            child->addChild(grandchild);
            parent->addChild(child);
            Node* root =
                batched ? static_cast<Node*>(SpriteBatchNode::createWithTexture(texture, 0)) : Node::create();
            root->addChild(parent);
            // Every flag starts clear: a batch's update clears them, a script can clear them otherwise.
            if (batched)
                drawFrame(root);
            // Called on each sprite from the parent down, because a call on the parent alone would
            // not clear those below it.
            for (Sprite* clear : {parent, child, grandchild, other})
                clear->setDirtyRecursively(false);
            each.steps(parent, child, other);
            const std::vector<bool> dirty{parent->isDirty(), child->isDirty(), grandchild->isDirty(),
                                          other->isDirty()};
            // An empty dirtyInBatch means the same flags are expected in both rounds.
            const bool differs = batched && !each.dirtyInBatch.empty();
            EXPECT_EQ(differs ? each.dirtyInBatch : each.dirty, dirty)
                << each.name << (batched ? ", batched" : "");
            if (batched)
            {
                // The update rewrites what is marked and clears the marks.
                drawFrame(root);
                EXPECT_FALSE(child->isDirty() || grandchild->isDirty()) << each.name;
            }
            // Takes it out of the tree if a case left it there, before the retain from above is
            // given back.
            if (other->getParent() != nullptr)
                other->removeFromParent();
            other->release();
        }
    }
}

} // namespace
} // namespace tesmo::test
