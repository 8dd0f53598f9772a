// Scripts make sprites, batch nodes, frames, animations and their caches through module "cc".

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "platform/linux/PropertyList.h"
#include "renderer/TextureAtlas.h"
#include "scripting/ImageFolderBindingTest.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <GLES2/gl2.h>
#include <tolua++.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

class SpriteBindingsTest : public ImageFolderBindingTest
{
protected:
    SpriteBindingsTest() : ImageFolderBindingTest("sprite-bindings-", false) {}

    // Writes a sheet with a single 4x4 frame. Its metadata names no texture, so the image behind
    // the frame is decided by the addSpriteFrames() call under test.
    void writeSheet(const std::string& name, const std::string& frameName)
    {
        const ValueMap frame{{"frame", Value("{{0,0},{4,4}}")}, {"sourceSize", Value("{4,4}")}};
        PropertyList::writeFile(ValueMap{{"frames", Value(ValueMap{{frameName, Value(frame)}})},
                                         {"metadata", Value(ValueMap{{"format", Value(2)}})}},
                                (folder / name).string());
    }
};

TEST_F(SpriteBindingsTest, ASpriteFromAnImageShowsAllOfIt)
{
    // The sides differ so that a swapped width and height would show.
    writeWhitePng("a.png", 12, 7);
    EXPECT_EQ("0 0 12 7", eval("local r = cc.Sprite:create('a.png'):getTextureRect() "
                               "return r.x .. ' ' .. r.y .. ' ' .. r.width .. ' ' .. r.height"));
    EXPECT_EQ("nil", eval("return tostring(cc.Sprite:create('missing.png'))"));
}

TEST_F(SpriteBindingsTest, NilTextureIsWhiteAndTheAtlasIsNeitherShownNorTaken)
{
    writeWhitePng("a.png", 4, 4);
    // The objects are used over several chunks, so each is retained against the autorelease pool
    // and released at the end. The batch gets a child to show later that nil does not detach it.
    run("sprite = cc.Sprite:create('a.png') sprite:retain() sprite:setTexture(nil) "
        "batch = cc.SpriteBatchNode:create('a.png') batch:retain() batch:addChild(cc.Sprite:create('a.png'))");
    EXPECT_EQ("/cc_2x2_white_image",
              eval("return cc.Director:getInstance():getTextureCache():getTextureForKey('/cc_2x2_white_image') "
                   "== sprite:getTexture() and '/cc_2x2_white_image' or 'other'"));
    // The setter gives no result, and the getter answers nil even for the batch, which does own an
    // atlas on the native side.
    EXPECT_EQ("0 nil nil", eval("return select('#', sprite:setTextureAtlas(nil)) .. ' ' .. "
                                "tostring(sprite:getTextureAtlas()) .. ' ' .. tostring(batch:getTextureAtlas())"));
    run("batch:setTextureAtlas(nil) batch:getChildren()[1]:setTextureAtlas(nil)");
    // Had nil been passed on, the child would have lost its batch or its place. It still has both:
    // the same batch node and index 0.
    EXPECT_EQ("true true", eval("local child = batch:getChildren()[1] "
                                "return tostring(child:getBatchNode() == batch) .. ' ' .. "
                                "tostring(child:getAtlasIndex() == 0)"));
    run("sprite:release() batch:release()");
}

TEST_F(SpriteBindingsTest, FrameArraysKeepOnlyFrames)
{
    writeWhitePng("a.png", 8, 8);
    // The image is split into two 4x4 halves. The plain node between the frames is dropped and
    // adds no delay unit either, so both figures are 2 and not 3. The 0.5 is the time per unit and
    // does not enter the count.
    EXPECT_EQ("2 2", eval("local t = cc.Director:getInstance():getTextureCache():addImage('a.png') "
                          "local f1 = cc.SpriteFrame:createWithTexture(t, {x = 0, y = 0, width = 4, height = 4}) "
                          "local f2 = cc.SpriteFrame:createWithTexture(t, {x = 4, y = 0, width = 4, height = 4}) "
                          "local a = cc.Animation:createWithSpriteFrames({f1, cc.Node:create(), f2}, 0.5) "
                          "return #a:getFrames() .. ' ' .. a:getTotalDelayUnits()"));
    // A negative loop count reads back as 0.
    EXPECT_EQ("0", eval("local a = cc.Animation:create() a:setLoops(-1) return a:getLoops()"));
    // A nil frame adds neither an entry nor a delay unit.
    EXPECT_EQ("0 0", eval("local a = cc.Animation:create() a:addSpriteFrame(nil) "
                          "return #a:getFrames() .. ' ' .. a:getTotalDelayUnits()"));
}

TEST_F(SpriteBindingsTest, AddSpriteFramesPicksItsFormByTheSecondArgument)
{
    writeWhitePng("t.png", 4, 4);
    writeWhitePng("alt.png", 4, 4);
    // A texture file named by a number.
    fs::copy_file(folder / "t.png", folder / "7");
    // One sheet for each form of the call, with its file name in the frame name, so a frame found
    // in the cache can only come from its own call.
    for (const char* sheet : {"s1.plist", "s2.plist", "s3.plist", "s4.plist", "s5.plist"})
        writeSheet(sheet, std::string("in-") + sheet);
    // The second argument is in turn a file name, a number, nil, a texture and a table. The number
    // 7 is taken as the file name "7"; nil and the table load nothing.
    run("cache = cc.SpriteFrameCache:getInstance() textures = cc.Director:getInstance():getTextureCache() "
        "cache:addSpriteFrames('s1.plist', 'alt.png') cache:addSpriteFrames('s2.plist', 7) "
        "cache:addSpriteFrames('s3.plist', nil) cache:addSpriteFrames('s4.plist', textures:addImage('alt.png')) "
        "cache:addSpriteFrames('s5.plist', {})");
    // addImage() answers the cached texture for a file already loaded, so comparing the handles
    // shows which image the frame uses.
    EXPECT_EQ("true", eval("return cache:getSpriteFrame('in-s1.plist'):getTexture() == textures:addImage('alt.png')"));
    EXPECT_EQ("true", eval("return cache:getSpriteFrame('in-s2.plist'):getTexture() == textures:addImage('7')"));
    EXPECT_EQ("nil", eval("return tostring(cache:getSpriteFrame('in-s3.plist'))"));
    EXPECT_EQ("true", eval("return cache:getSpriteFrame('in-s4.plist'):getTexture() == textures:addImage('alt.png')"));
    EXPECT_EQ("nil", eval("return tostring(cache:getSpriteFrame('in-s5.plist'))"));
    // Zero results show that the call was turned down at the binding, not made with an empty
    // answer.
    EXPECT_EQ("0", eval("return select('#', cache:addSpriteFrames('s5.plist', {}))"));
}

TEST_F(SpriteBindingsTest, AHandleToADestroyedCacheGetsNoCall)
{
    // Both handles are fetched before their caches are destroyed, so from here on they name
    // instances that are gone.
    run("frames = cc.SpriteFrameCache:getInstance() animations = cc.AnimationCache:getInstance() "
        "cc.SpriteFrameCache:destroyInstance() cc.AnimationCache:destroyInstance()");
    // Unlike an old user defaults handle, these do not reach a new instance: each call returns no
    // value at all, where a lookup that ran and found nothing could give nil.
    EXPECT_EQ("0 0 0", eval("return select('#', frames:init()) .. ' ' .. select('#', frames:getSpriteFrame('x')) "
                            ".. ' ' .. select('#', animations:init())"));
    // The refusal belongs to the old handle only; a newly fetched cache takes calls again.
    EXPECT_EQ("true", eval("return cc.SpriteFrameCache:getInstance():init()"));
}

TEST_F(SpriteBindingsTest, BlendFunctionsTakeBothFactors)
{
    // The two factors differ within each pair, and the pairs differ from each other, so swapped
    // factors or mixed-up objects would show in the checks.
    run("sprite = cc.Sprite:create() sprite:retain() sprite:setBlendFunc(770, 771) "
        "batch = cc.SpriteBatchNode:createWithTexture(cc.Sprite:create():getTexture()) batch:retain() "
        "batch:setBlendFunc(770, 1)");
    Node* spriteNode = nullptr;
    Node* batchNode = nullptr;
    lua_getglobal(L, "sprite");
    // tolua hands back a void pointer, which is taken as a Node first. dynamic_cast then finds the
    // derived class from the object itself.
    spriteNode = static_cast<Node*>(tolua_tousertype(L, -1, nullptr));
    lua_getglobal(L, "batch");
    batchNode = static_cast<Node*>(tolua_tousertype(L, -1, nullptr));
    // Takes both globals off the Lua stack again. The pointers stay usable because the script
    // retained the objects.
    lua_pop(L, 2);
    const BlendFunc spriteBlend = dynamic_cast<Sprite*>(spriteNode)->getBlendFunc();
    EXPECT_EQ(770u, spriteBlend.src);
    EXPECT_EQ(771u, spriteBlend.dst);
    const BlendFunc batchBlend = dynamic_cast<SpriteBatchNode*>(batchNode)->getBlendFunc();
    EXPECT_EQ(770u, batchBlend.src);
    EXPECT_EQ(1u, batchBlend.dst);
    run("sprite:release() batch:release()");
}

TEST_F(SpriteBindingsTest, DescendantsComeBackWithoutAReference)
{
    run("batch = cc.SpriteBatchNode:createWithTexture(cc.Sprite:create():getTexture()) batch:retain() "
        "for i = 1, 3 do batch:addChild(cc.Sprite:create()) end");
    // Drops the references the pool still holds on the new sprites, so only the batch's reference
    // to each child is left. The batch itself survives through its retain().
    PoolManager::getInstance()->getCurrentPool()->clear();
    // A count of 1 is the parent's. If the returned table held a reference to each sprite, the
    // counts would be 2.
    EXPECT_EQ("3 1 1", eval("local d = batch:getDescendants() "
                            "return #d .. ' ' .. d[1]:getReferenceCount() .. ' ' .. d[3]:getReferenceCount()"));
    run("batch:release()");
}

TEST_F(SpriteBindingsTest, ForeignSpritesAndIndicesWriteNothing)
{
    writeWhitePng("a.png", 4, 4);
    run("batch = cc.SpriteBatchNode:create('a.png') batch:retain() "
        "for i = 1, 2 do batch:addChild(cc.Sprite:create('a.png')) end");
    lua_getglobal(L, "batch");
    auto* batch = dynamic_cast<SpriteBatchNode*>(static_cast<Node*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, batch);
    TextureAtlas* atlas = batch->getTextureAtlas();
    // Copies the whole capacity and not just the two quads in use, so a stray write into an unused
    // slot is caught as well.
    const std::vector<V3F_C4B_T2F_Quad> before(atlas->getQuads(), atlas->getQuads() + atlas->getCapacity());
    // Index 99 belongs to neither of the two sprites, so the colour change has no quad to go to.
    // The index is put back before the second half, where a sprite that is no child of the batch
    // claims it as its batch node; neither its colour nor its transform may reach the atlas.
    run("local child = batch:getChildren()[1] child:setAtlasIndex(99) child:setColor({r = 1, g = 2, b = 3}) "
        "child:setAtlasIndex(0) "
        "local foreign = cc.Sprite:create('a.png') foreign:setBatchNode(batch) foreign:setColor({r = 1, g = 2, b = 3}) "
        "foreign:updateTransform() foreign:setBatchNode(nil)");
    // Nil for a sprite makes no call and gives no result.
    EXPECT_EQ("0 0 0", eval("return select('#', batch:atlasIndexForChild(nil, 0)) .. ' ' .. "
                            "select('#', batch:appendChild(nil)) .. ' ' .. select('#', batch:removeSpriteFromAtlas(nil))"));
    // Still one quad for each of the two children, so the foreign sprite was not given one.
    EXPECT_EQ(2, atlas->getTotalQuads());
    EXPECT_EQ(0, std::memcmp(before.data(), atlas->getQuads(), before.size() * sizeof(V3F_C4B_T2F_Quad)));
    run("batch:release()");
}

// The holder's index of 5 is the base for the index walks. With no sprites below it, its highest
// and lowest index are both 5, and the sprite that follows it under the same parent gets 5 + 1 =
// 6.
TEST_F(SpriteBindingsTest, PlainNodesBelowASpriteAreNeitherBatchedNorTakenForSprites)
{
    writeWhitePng("a.png", 4, 4);
    // The eight plain nodes are there to be met by every walk over the holder's children; treating
    // one of them as a sprite would read members it does not have.
    run("batch = cc.SpriteBatchNode:create('a.png') batch:retain() "
        "holder = cc.Sprite:create('a.png') holder:retain() "
        "for i = 1, 8 do holder:addChild(cc.Node:create()) end");
    // addSpriteWithoutQuad() does not make the holder a child, so the count stays 0 while
    // reordering and sorting run with it present.
    EXPECT_EQ("0", eval("batch:addSpriteWithoutQuad(holder, 0, 0) batch:reorderBatch(true) batch:sortAllChildren() "
                        "return batch:getChildrenCount()"));
    // The index walks stop at the last sprite: a sprite whose children are plain nodes answers
    // its own index, and so does the sibling before a sprite under a plain parent.
    EXPECT_EQ("5 5 6", eval("holder:setAtlasIndex(5) "
                            "local parent = cc.Node:create() parent:addChild(holder) "
                            "local next = cc.Sprite:create('a.png') parent:addChild(next) "
                            "return batch:highestAtlasIndexInChild(holder) .. ' ' .. "
                            "batch:lowestAtlasIndexInChild(holder) .. ' ' .. batch:atlasIndexForChild(next, 0)"));
    // A batched sprite under a plain node takes nothing from that parent.
    EXPECT_EQ("true", eval("local parent = cc.Node:create() local sprite = cc.Sprite:create('a.png') "
                           "parent:addChild(sprite) sprite:setBatchNode(batch) sprite:setAtlasIndex(0) "
                           "sprite:setDirty(true) sprite:updateTransform() "
                           "local kept = sprite:getBatchNode() == batch sprite:setBatchNode(nil) return kept"));
    run("holder:release() batch:release()");
}

TEST_F(SpriteBindingsTest, ARemovalWithAMovedIndexLeavesOneQuadPerSpriteOrChangesNothing)
{
    writeWhitePng("a.png", 4, 4);
    // Different positions (10, 20 and 30) give the three sprites different quads, without which
    // the byte comparison below would prove nothing.
    run("batch = cc.SpriteBatchNode:create('a.png') batch:retain() "
        "for i = 1, 3 do local s = cc.Sprite:create('a.png') s:setPosition(i * 10, 0) batch:addChild(s) end "
        "first, middle, last = batch:getChildren()[1], batch:getChildren()[2], batch:getChildren()[3]");
    lua_getglobal(L, "batch");
    auto* batch = dynamic_cast<SpriteBatchNode*>(static_cast<Node*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, batch);
    TextureAtlas* atlas = batch->getTextureAtlas();
    // Nothing is drawn in this test, so the transforms are written into the atlas by hand before a
    // quad is copied.
    run("for _, child in ipairs(batch:getChildren()) do child:updateTransform() end");
    // Copied by value, because the removal below moves quads within the array and a reference
    // would then see other contents.
    const V3F_C4B_T2F_Quad lastQuad = atlas->getQuads()[2];
    // Every quad is a descendant's: the moved sprite's place among them is its quad.
    EXPECT_EQ("0 1", eval("middle:setAtlasIndex(99) batch:removeChild(middle, true) "
                          "return first:getAtlasIndex() .. ' ' .. last:getAtlasIndex()"));
    ASSERT_EQ(2, atlas->getTotalQuads());
    // Three quads less one leave two, and the last sprite's quad has moved from slot 2 to slot 1
    // with its bytes unchanged. This shows that the middle quad was the one removed, although its
    // sprite claimed index 99.
    EXPECT_EQ(0, std::memcmp(&lastQuad, &atlas->getQuads()[1], sizeof(V3F_C4B_T2F_Quad)));

    // With a quad that is no descendant's, a refused removal shifts nothing.
    run("batch:insertQuadFromSprite(cc.Sprite:create('a.png'), 0) first:setAtlasIndex(1) last:setAtlasIndex(2) "
        "first:setAtlasIndex(99) batch:removeChild(first, true)");
    // The extra quad at 0 makes three quads for two sprites, at 1 and 2. With the first sprite's
    // index moved to 99, its quad can no longer be told from its place among the descendants, so
    // all three stay.
    EXPECT_EQ(3, atlas->getTotalQuads());
    // The last sprite keeps index 2, matching the quads that did not move, yet the child itself is
    // gone from the batch: one is left.
    EXPECT_EQ("2 1", eval("return last:getAtlasIndex() .. ' ' .. batch:getChildrenCount()"));
    run("batch:release()");
}

} // namespace
} // namespace tesmo::test
