/*
 * Checks a node that draws tiles out of one texture: how many tiles it counts, how the shown
 * colour follows the opacity, which blending it takes from the texture and what it submits to the
 * renderer. The tests make a small white texture and a TestAtlasNode over it, then read the node's
 * getters or hand it straight to the renderer. Textures and nodes are autoreleased, so the tests
 * keep plain pointers and release nothing.
 */
#include "sprites-text-menus/AtlasNode.h"

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/HeadlessView.h"

#include <vector>

namespace tesmo::test
{
namespace
{

// A texture of the size, opaque white, alpha not premultiplied.
Texture2D* whiteTexture(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xFF);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                          Texture2D::PixelFormat::RGBA8888, width, height,
                          Size(static_cast<float>(width), static_cast<float>(height)));
    texture->autorelease();
    return texture;
}

// An atlas node made from a texture, as subclasses do.
class TestAtlasNode : public AtlasNode
{
public:
    static TestAtlasNode* create(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
    {
        auto* node = new TestAtlasNode();
        // A node whose init failed is released here instead of being autoreleased, so the caller
        // gets null and has nothing to give back.
        if (!node->initWithTexture(texture, tileWidth, tileHeight, itemsToRender))
        {
            node->release();
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    // Writes the flag directly, because a node over the white texture, which is not premultiplied,
    // starts with it off.
    void premultiplied(bool on) { _isOpacityModifyRGB = on; }
};

using AtlasNodeTest = HeadlessView;

TEST_F(AtlasNodeTest, CountsTheItemsThatFitTheTexture)
{
    struct Case
    {
        int tileWidth, tileHeight, perRow, perColumn;
    };
    Texture2D* texture = whiteTexture(256, 64);
    // Only whole tiles count: 256 / 24 gives 10 and 64 / 24 gives 2. A tile wider than the
    // texture, 300 against 256, gives 0 a row, and the node is still made.
    for (const Case& item :
         {Case{16, 32, 16, 2}, Case{24, 24, 10, 2}, Case{256, 64, 1, 1}, Case{300, 10, 0, 6}})
    {
        TestAtlasNode* node = TestAtlasNode::create(texture, item.tileWidth, item.tileHeight, 4);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(item.perRow, node->getItemsPerRow()) << item.tileWidth;
        EXPECT_EQ(item.perColumn, node->getItemsPerColumn()) << item.tileHeight;
        // The quads come from the requested 4, not from the tiles that fit: the 300-wide tile has
        // none in a row and still gets 4.
        EXPECT_EQ(4, node->getQuadsToDraw());
        EXPECT_EQ(4, node->getTextureAtlas()->getCapacity());
        EXPECT_EQ(texture, node->getTexture());
    }
}

TEST_F(AtlasNodeTest, ColourIsPremultipliedByTheOpacity)
{
    TestAtlasNode* node = TestAtlasNode::create(whiteTexture(16, 16), 8, 8, 1);
    node->premultiplied(true);
    node->setOpacity(128);
    node->setColor(Color3B(255, 128, 0));
    // 255 * 128 / 255 is 128, and 128 * 128 / 255 is 64.25, cut to 64. getColor() keeps the colour
    // as it was set.
    EXPECT_EQ(Color3B(128, 64, 0), node->getDisplayedColor());
    EXPECT_EQ(Color3B(255, 128, 0), node->getColor());

    // The premultiplied colour follows the opacity.
    node->setOpacity(255);
    EXPECT_EQ(Color3B(255, 128, 0), node->getDisplayedColor());
    node->setOpacity(128);

    // Switching premultiplication off keeps the colour the node showed as set.
    node->setOpacityModifyRGB(false);
    EXPECT_FALSE(node->isOpacityModifyRGB());
    EXPECT_EQ(Color3B(255, 128, 0), node->getColor());
    EXPECT_EQ(Color3B(255, 128, 0), node->getDisplayedColor());
}

TEST_F(AtlasNodeTest, TheTextureDecidesTheBlendingAndPremultiplication)
{
    Texture2D* texture = whiteTexture(16, 16);
    ASSERT_FALSE(texture->hasPremultipliedAlpha());
    TestAtlasNode* node = TestAtlasNode::create(texture, 8, 8, 1);
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, node->getBlendFunc());
    EXPECT_FALSE(node->isOpacityModifyRGB());
    node->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(BlendFunc::ADDITIVE, node->getBlendFunc());
}

TEST_F(AtlasNodeTest, ZeroQuadsToDrawSubmitsAnEmptyCommand)
{
    TestAtlasNode* node = TestAtlasNode::create(whiteTexture(16, 16), 8, 8, 2);
    node->setQuadsToDraw(0);
    Renderer* renderer = director->getRenderer();
    node->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(1, renderer->getRenderQueueSize(DEFAULT_RENDER_QUEUE));
    renderer->render();
    EXPECT_EQ(0, renderer->getDrawnBatches());

    // More quads than the atlas holds are cut to what it holds.
    node->setQuadsToDraw(100);
    node->draw(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    // The atlas was made for 2 quads, so 100 becomes 2, and 2 quads of 6 vertices make 12.
    EXPECT_EQ(12, renderer->getDrawnVertices());
}

TEST_F(AtlasNodeTest, ATileFileThatCannotBeLoadedGivesNoNode)
{
    EXPECT_EQ(nullptr, AtlasNode::create("no/such/tiles.png", 16, 16, 4));
    EXPECT_EQ(nullptr, TestAtlasNode::create(nullptr, 16, 16, 4));
}

} // namespace
} // namespace tesmo::test
