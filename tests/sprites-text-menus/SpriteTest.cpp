/*
 * Checks sprites in two ways: by their state after a call, such as texture rectangle, quad and
 * blend function, and by the pixels or batches that a drawn frame yields. The drawing tests build
 * their nodes, hand the root to show(), which runs a scene and draws two frames, and then read the
 * result; a later change needs another pass() before it can be seen. Plain textures are opaque
 * white, so a sprite's colour comes out unchanged. Two Node subclasses create situations inside a
 * frame: one draws a foreign sprite through its own matrix, the other resizes the window between
 * the draws of two nodes.
 */
#include "sprites-text-menus/Sprite.h"

#include "SpriteFixtures.h"
#include "platform/TgaFixtures.h"
#include "core/ScriptEngineManager.h"
#include "core/StringUtils.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>
#include <tiffio.h>

#include <string>

namespace tesmo::test
{
namespace
{

class SpriteTest : public SpriteResources
{
};

TEST_F(SpriteTest, WithoutTextureItShowsTheSharedWhiteImageEmpty)
{
    Sprite* first = Sprite::create();
    ASSERT_NE(nullptr, first);
    Texture2D* white = director->getTextureCache()->getTextureForKey(Sprite::kWhiteTextureKey);
    ASSERT_NE(nullptr, white);
    EXPECT_EQ(white, first->getTexture());
    // The image itself is 2 pixels wide, so the empty size below comes from the sprite's rectangle
    // and not from the texture.
    EXPECT_EQ(2, white->getPixelsWide());
    EXPECT_EQ(Rect::ZERO, first->getTextureRect());
    EXPECT_EQ(Size(0, 0), first->getContentSize());
    // A second sprite must get the same texture object, not another white image.
    EXPECT_EQ(white, Sprite::create()->getTexture());
}

TEST_F(SpriteTest, CreationFailsForWhatCannotBeShown)
{
    EXPECT_EQ(nullptr, Sprite::create("missing.png"));
    EXPECT_EQ(nullptr, Sprite::createWithTexture(nullptr));
    EXPECT_EQ(nullptr, Sprite::createWithSpriteFrame(nullptr));
    EXPECT_EQ(nullptr, Sprite::createWithSpriteFrameName("unknown"));
    writePng("a.png", 6, 4);
    Sprite* sprite = Sprite::create("a.png");
    ASSERT_NE(nullptr, sprite);
    // Without a rectangle of its own the sprite takes the image's full size.
    EXPECT_EQ(Rect(0, 0, 6, 4), sprite->getTextureRect());
    // A file that cannot be loaded leaves the white texture, empty.
    sprite->setTexture(std::string("missing.png"));
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(Sprite::kWhiteTextureKey), sprite->getTexture());
    // The 6 x 4 rectangle of the earlier image must not outlive it.
    EXPECT_EQ(Rect::ZERO, sprite->getTextureRect());
}

TEST_F(SpriteTest, ARotatedFrameTakesItsTextureCoordinatesTurned)
{
    Texture2D* texture = plainTexture(256, 256);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(10, 20, 30, 40), true, Vec2::ZERO, Size(30, 40));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(nullptr, sprite);
    const V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    // The frame is 30 x 40 upright but lies turned in the texture, so it takes 40 across and 30
    // down: u runs from 10 to 10 + 40 = 50 and v from 20 to 20 + 30 = 50, each over the texture's
    // 256.
    const float left = 10.0f / 256, right = 50.0f / 256, top = 20.0f / 256, bottom = 50.0f / 256;
    EXPECT_FLOAT_EQ(left, quad.bl.texCoords.u);
    EXPECT_FLOAT_EQ(top, quad.bl.texCoords.v);
    EXPECT_FLOAT_EQ(right, quad.tr.texCoords.u);
    EXPECT_FLOAT_EQ(bottom, quad.tr.texCoords.v);
    // Going along the sprite's bottom edge from left to right moves down the texture: u stays at
    // left while v goes from top to bottom. An unturned frame would change u here.
    EXPECT_FLOAT_EQ(left, quad.br.texCoords.u);
    EXPECT_FLOAT_EQ(bottom, quad.br.texCoords.v);
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
}

TEST_F(SpriteTest, OpacityIsMultipliedInOnlyWhenAsked)
{
    Sprite* sprite = Sprite::createWithTexture(plainTexture(4, 4));
    struct Case
    {
        bool modify;
        Color4B expected;
    };
    // White at opacity 128 gives 255 * 128 / 255 = 128 in each colour channel when multiplied in,
    // and stays 255 otherwise; alpha is 128 both times.
    for (const Case& item : {Case{true, Color4B(128, 128, 128, 128)}, Case{false, Color4B(255, 255, 255, 128)}})
    {
        // In the second round the opacity already is 128, so the quad's colours must follow the
        // switched flag even though the opacity keeps its value.
        sprite->setOpacityModifyRGB(item.modify);
        sprite->setOpacity(128);
        EXPECT_EQ(item.expected, sprite->getQuad().tl.colors) << item.modify;
        EXPECT_EQ(item.expected, sprite->getQuad().br.colors) << item.modify;
    }
}

TEST_F(SpriteTest, ATextureWithoutPremultipliedAlphaBlendsStraight)
{
    Sprite* sprite = Sprite::createWithTexture(plainTexture(4, 4));
    // Blending weights the colour by its alpha, so the sprite must not multiply opacity into the
    // colour as well; at 128 it would be darkened twice.
    EXPECT_EQ(static_cast<GLenum>(GL_SRC_ALPHA), sprite->getBlendFunc().src);
    EXPECT_EQ(static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA), sprite->getBlendFunc().dst);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
}

TEST_F(SpriteTest, DescriptionNamesTagAndTexture)
{
    Sprite* sprite = Sprite::createWithTexture(plainTexture(4, 4));
    sprite->setTag(5);
    // The texture's name is handed out by GL at run time, so the expected text is built from it.
    EXPECT_EQ(StringUtils::format("<Sprite | Tag = 5, TextureID = %d>", static_cast<int>(sprite->getTexture()->getName())),
              sprite->getDescription());
}

TEST_F(SpriteTest, ANullOrTexturelessFrameChangesNothingAndIsNotDisplayed)
{
    Sprite* sprite = Sprite::createWithTexture(plainTexture(8, 8));
    // The cast chooses between the overloads for a frame and for a frame name, which a bare
    // nullptr would leave ambiguous.
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    sprite->setSpriteFrame(std::string("unknown"));
    EXPECT_EQ(Rect(0, 0, 8, 8), sprite->getTextureRect());
    EXPECT_FALSE(sprite->isFrameDisplayed(nullptr));
    // The rectangle equals the sprite's own, so it is the missing texture that makes the answer
    // false.
    EXPECT_FALSE(sprite->isFrameDisplayed(SpriteFrame::create("", Rect(0, 0, 8, 8))));
    SpriteFrame* own = sprite->getSpriteFrame();
    EXPECT_TRUE(sprite->isFrameDisplayed(own));
}

// Red, green / blue, white, top row first, as the PNG lies.
Bytes fourColours()
{
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
}

TEST_F(SpriteTest, AFourColourImageReadsBackInQuadrantsAndFlips)
{
    writePngPixels("four.png", fourColours(), 2, 2);
    Sprite* sprite = Sprite::create("four.png");
    ASSERT_NE(nullptr, sprite);
    // Nearest filtering keeps four flat colours when 2 x 2 pixels are stretched to 200 x 200;
    // linear filtering would mix them between the pixel centres.
    sprite->getTexture()->setAliasTexParameters();
    sprite->setScale(100.0f);
    sprite->setPosition(100, 100);
    show(sprite);
    // The sprite covers (0, 0) to (200, 200); rows read from the bottom.
    EXPECT_EQ(Rgba({255, 0, 0, 255}), HeadlessGL::readPixel(50, 150));
    EXPECT_EQ(Rgba({0, 255, 0, 255}), HeadlessGL::readPixel(150, 150));
    EXPECT_EQ(Rgba({0, 0, 255, 255}), HeadlessGL::readPixel(50, 50));
    EXPECT_EQ(Rgba({255, 255, 255, 255}), HeadlessGL::readPixel(150, 50));

    sprite->setFlippedX(true);
    // Copied by value, because getQuad() refers to the sprite's own quad and a reference would
    // compare it with itself.
    const V3F_C4B_T2F_Quad flipped = sprite->getQuad();
    // Setting the same flip again must not turn the picture back: the flag is a state and not a
    // toggle.
    sprite->setFlippedX(true);
    EXPECT_EQ(0, std::memcmp(&flipped, &sprite->getQuad(), sizeof(flipped)));
    pass();
    // Left and right have changed places while top and bottom have not, so green is now top left
    // and white bottom left.
    EXPECT_EQ(Rgba({0, 255, 0, 255}), HeadlessGL::readPixel(50, 150));
    EXPECT_EQ(Rgba({255, 0, 0, 255}), HeadlessGL::readPixel(150, 150));
    EXPECT_EQ(Rgba({255, 255, 255, 255}), HeadlessGL::readPixel(50, 50));
}

// A 2 x 2 RGB TIFF whose rows are stored as given, with the orientation tag.
std::string writeTiffRows(const std::string& path, const std::vector<Bytes>& rows, std::uint16_t orientation)
{
    // The tags are set before the first scanline, since libtiff needs the layout to write rows.
    // The orientation is stored as a tag and does not move the pixels.
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    // Each row must hold 2 pixels of 3 samples, six bytes, because libtiff reads a whole scanline
    // from the bare pointer.
    for (std::uint32_t y = 0; y < rows.size(); ++y)
        TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(rows[y].data()), y, 0);
    // Closing writes the directory that holds the tags; before that the file cannot be read back.
    TIFFClose(tiff);
    return path;
}

TEST_F(SpriteTest, TgaAndTiffPicturesShowAsSavedFromEveryCorner)
{
    // Red top left, green top right, blue bottom left, white bottom right, as the player sees them.
    const tga::Picture seen{2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}};
    std::vector<std::string> files;
    for (const tga::Origin origin :
         {tga::Origin::BottomLeft, tga::Origin::BottomRight, tga::Origin::TopLeft, tga::Origin::TopRight})
    {
        // The origin is the one setting that differs between the four files, so they must all show
        // the same picture.
        const tga::Layout layout{origin, tga::Depth::Rgb24, false, 6, 0};
        const std::string name = std::string("corner-") + tga::nameOf(origin) + ".tga";
        const Bytes file = tga::fileOf(seen, layout);
        std::ofstream(pathOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        files.push_back(name);
    }
    // Orientation 6 stores the right column as row 0 and the left one as row 1, each from the top.
    writeTiffRows(pathOf("turned.tif"), {{0, 255, 0, 255, 255, 255}, {255, 0, 0, 0, 0, 255}}, 6);
    files.push_back("turned.tif");

    Node* root = Node::create();
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        Sprite* sprite = Sprite::create(files[i]);
        ASSERT_NE(nullptr, sprite) << files[i];
        // Without nearest filtering the enlarged quadrants would run into each other at the probed
        // points.
        sprite->getTexture()->setAliasTexParameters();
        sprite->setScale(50.0f);
        // Centres lie 120 apart and the pictures are 2 * 50 = 100 wide, which leaves gaps of 20;
        // the fifth covers x from 500 to 600.
        sprite->setPosition(70.0f + 120.0f * static_cast<float>(i), 100.0f);
        root->addChild(sprite);
    }
    show(root);
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i]);
        const int x = 70 + 120 * static_cast<int>(i);
        // Each covers 100 x 100 pixels around its position; rows read from the bottom.
        EXPECT_EQ(Rgba({255, 0, 0, 255}), HeadlessGL::readPixel(x - 25, 125));
        // The probes lie 25 from the centre both ways, in the middle of each 50 x 50 quadrant; 125
        // is the upper row and 75 the lower.
        EXPECT_EQ(Rgba({0, 255, 0, 255}), HeadlessGL::readPixel(x + 25, 125));
        EXPECT_EQ(Rgba({0, 0, 255, 255}), HeadlessGL::readPixel(x - 25, 75));
        EXPECT_EQ(Rgba({255, 255, 255, 255}), HeadlessGL::readPixel(x + 25, 75));
    }
}

TEST_F(SpriteTest, FlippingNegatesTheFrameOffset)
{
    SpriteFrame* frame = SpriteFrame::createWithTexture(plainTexture(64, 64), Rect(0, 0, 10, 10), false, Vec2(3, 2),
                                                        Size(20, 20));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // The 10 x 10 rectangle is centred in the 20 x 20 original at (20 - 10) / 2 = 5, and the
    // frame's offset is added: 5 + 3 = 8 and 5 + 2 = 7.
    EXPECT_EQ(Vec2(8, 7), sprite->getOffsetPosition());
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    // Flipping subtracts the offset from the same centring: 5 - 3 = 2 and 5 - 2 = 3.
    EXPECT_EQ(Vec2(2, 3), sprite->getOffsetPosition());
}

TEST_F(SpriteTest, TurnedAndSkewedSpritesDrawBesideMovedOnesAndFollowTheirChanges)
{
    // 40 x 40 white squares, anchored at their centres, tinted apart.
    Node* root = Node::create();
    // The sprite is handed back for later changes, while the root keeps it alive as its child.
    const auto square = [root](const Color3B& colour, const Vec2& at)
    {
        Sprite* sprite = Sprite::createWithTexture(plainTexture(40, 40));
        sprite->setColor(colour);
        sprite->setPosition(at);
        root->addChild(sprite);
        return sprite;
    };
    Sprite* moved = square(Color3B::RED, Vec2(60, 60));
    Sprite* turned = square(Color3B::GREEN, Vec2(200, 60));
    // The square becomes a diamond reaching 20 * 1.414, about 28, from its centre. A point 25 to
    // the right is now inside, and the one 18 right and 18 up, inside before, is now outside.
    turned->setRotation(45);
    Sprite* skewed = square(Color3B::BLUE, Vec2(340, 60));
    // Skew X shears upwards: a point dx right of the centre rises by dx.
    skewed->setSkewX(45);
    Sprite* scaled = square(Color3B::WHITE, Vec2(480, 60));
    // Half the width shrinks from 20 to 10 and half the height grows to 30, so a point 12 to the
    // right falls outside and one 25 up falls inside.
    scaled->setScale(0.5f, 1.5f);
    show(root);

    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // The background reads back as opaque black.
    const Rgba clear{0, 0, 0, 255};
    struct Probe
    {
        const char* name;
        int x;
        int y;
        Rgba expected;
    };
    // The name goes into the failure message, since the coordinates alone say little.
    const auto expectPixels = [](std::initializer_list<Probe> probes)
    {
        for (const Probe& probe : probes)
            EXPECT_EQ(probe.expected, HeadlessGL::readPixel(probe.x, probe.y)) << probe.name;
    };
    // For the skewed square, 15 right of the centre the column has risen by 15 and spans y from 55
    // to 95: 90 is inside and 48 outside, the reverse of the unskewed square, which spans 40 to
    // 80.
    expectPixels({
        {"moved, centre", 60, 60, red},
        {"moved, past its right edge", 84, 60, clear},
        {"turned, a point of the diamond", 225, 60, green},
        {"turned, where the unturned corner was", 218, 78, clear},
        {"skewed, raised right part", 355, 90, blue},
        {"skewed, below its raised right part", 355, 48, clear},
        {"scaled, narrowed", 492, 60, clear},
        {"scaled, stretched up", 480, 85, white},
    });

    // Each changes again: the next frame shows them where they are now.
    moved->setPosition(60, 200);
    turned->setRotation(0);
    skewed->setSkewX(0);
    scaled->setScale(1.0f);
    pass();
    // Six of these seven points were probed above and must now give the opposite result; (60, 200)
    // is new. A sprite still drawn with its old transform would fail.
    expectPixels({
        {"moved, old place", 60, 60, clear},
        {"moved, new place", 60, 200, red},
        {"turned back, its corner", 218, 78, green},
        {"unskewed, lower right part", 355, 48, blue},
        {"unskewed, above its right part", 355, 90, clear},
        {"scaled back, full width", 492, 60, white},
        {"scaled back, not stretched", 480, 85, clear},
    });
}

// Draws a sprite that is not its child through a matrix of its own making, as a node that draws its
// parts does; the matrix is gone, and its stack space reused, before the frame is rendered.
class PartDrawer : public Node
{
public:
    // The drawer comes back autoreleased, so it must be added to a parent before the pool is
    // cleared.
    static PartDrawer* create(Sprite* part)
    {
        auto* drawer = new PartDrawer(part);
        drawer->autorelease();
        return drawer;
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        Mat4 shifted = transform;
        // Element 12 of the column-major matrix is the x translation, so the part moves 100 to the
        // right of the drawer.
        shifted.m[12] += 100.0f;
        // The flag tells the part that its transform changed, even in a frame in which the drawer
        // itself stands still.
        _part->draw(renderer, shifted, flags | FLAGS_TRANSFORM_DIRTY);
    }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override
    {
        // Calls draw() above, so the shifted matrix is already out of scope when the loop below
        // runs.
        Node::visit(renderer, parentTransform, parentFlags);
        // Whatever the frame does next on this stack writes over where the matrix was.
        volatile float scratch[64];
        // Volatile keeps the compiler from dropping writes that nothing reads. A part that still
        // looked at the old matrix would find -1000 there and miss the probed place.
        for (int i = 0; i < 64; ++i)
            scratch[i] = -1000.0f;
        (void)scratch;
    }

private:
    // The part is no node's child, so this reference keeps it alive once its autorelease is
    // carried out; the destructor gives it back.
    explicit PartDrawer(Sprite* part) : _part(part) { _part->retain(); }
    ~PartDrawer() override { _part->release(); }

    Sprite* _part;
};

TEST_F(SpriteTest, ASpriteDrawnThroughAnotherNodesMatrixShowsWhereThatMatrixPutItAtTheRender)
{
    Sprite* part = Sprite::createWithTexture(plainTexture(20, 20));
    part->setColor(Color3B::RED);
    PartDrawer* drawer = PartDrawer::create(part);
    drawer->setPosition(100, 100);
    show(drawer);

    // The drawer stands at (100, 100) and its matrix adds 100 to x, so the 20 x 20 part covers
    // (200, 100) to (220, 120), with its middle here.
    EXPECT_EQ((Rgba{255, 0, 0, 255}), HeadlessGL::readPixel(210, 110));
    // The middle of the part had the shift been lost.
    EXPECT_EQ((Rgba{0, 0, 0, 255}), HeadlessGL::readPixel(110, 110));
}

TEST_F(SpriteTest, ASpriteOffTheWindowQueuesNothing)
{
    Sprite* sprite = Sprite::createWithTexture(plainTexture(16, 16));
    sprite->setPosition(-500, -500);
    show(sprite);
    // Culling happens before a command is queued, so the sprite does not even cost a batch.
    EXPECT_EQ(0, director->getRenderer()->getDrawnBatches());
    sprite->setPosition(100, 100);
    pass();
    EXPECT_EQ(1, director->getRenderer()->getDrawnBatches());
}

TEST_F(SpriteTest, ASpriteThatStandsStillIsCulledByTheWindowOfEachFrame)
{
    Sprite* sprite = Sprite::createWithTexture(plainTexture(16, 16));
    sprite->setPosition(500, 100);
    show(sprite);
    EXPECT_EQ(1, director->getRenderer()->getDrawnBatches());
    // A window half as wide leaves the sprite outside; the full one brings it back.
    struct Step
    {
        float width;
        float height;
        ssize_t batches;
    };
    // At x = 500 the sprite is beyond a width of 320 and within one of 640.
    for (const Step step : {Step{320, 480, 0}, Step{640, 960, 1}})
    {
        // The sprite is not touched between the steps, so its transform stays the same; a culling
        // result kept from an earlier frame would give the wrong count.
        view->setDesignResolutionSize(step.width, step.height, ResolutionPolicy::SHOW_ALL);
        pass();
        EXPECT_EQ(step.batches, director->getRenderer()->getDrawnBatches()) << step.width;
    }
}

// Draws nothing; its first draw gives the Director a new window size.
class WindowResizer : public Node
{
public:
    static WindowResizer* create(const Size& size)
    {
        auto* node = new WindowResizer(size);
        node->autorelease();
        return node;
    }

    void draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        // One resize is enough; later frames must not set the size again.
        if (_done)
            return;
        // Goes to the Director directly, in the middle of the frame's visit, so nodes drawn after
        // this one meet a new size.
        Director::getInstance()->setWinSize(_size);
        _done = true;
    }

private:
    explicit WindowResizer(const Size& size) : _size(size) {}

    Size _size;
    bool _done = false;
};

TEST_F(SpriteTest, AWindowSizeChangedDuringAFrameCullsFromTheNextCheckOn)
{
    Node* root = Node::create();
    Sprite* sprite = Sprite::createWithTexture(plainTexture(16, 16));
    sprite->setPosition(500, 100);
    // The higher z order has the sprite drawn after a resizer added at 0.
    root->addChild(sprite, 1);
    show(root);
    ASSERT_EQ(1, director->getRenderer()->getDrawnBatches());
    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();

    // Each step changes the size within one frame, before the sprite's check: a script's scheduled
    // function before the visit, or a node drawn before the sprite, with the sprite moved in that
    // frame. The check in that same frame culls by the new size.
    struct Step
    {
        const char* how;
        float width;
        float height;
        ssize_t batches;
    };
    // Each way first shrinks the window and then restores it, so every row expects the opposite of
    // the row before and a late reaction shows.
    const Step steps[] = {
        {"script", 320, 480, 0},
        {"script", 640, 960, 1},
        {"node", 320, 480, 0},
        {"node", 640, 960, 1},
    };
    for (const Step& step : steps)
    {
        if (std::string(step.how) == "script")
        {
            // An interval of 0 asks for a call in every frame, so the function unschedules itself
            // first and runs once. The globals "entry" and "changed" outlive this chunk, which
            // lets the function find its entry and the loop below see that it ran.
            runLua(L, ("changed = false "
                       "local scheduler = cc.Director:getInstance():getScheduler() "
                       "entry = scheduler:scheduleScriptFunc(function() "
                       "  scheduler:unscheduleScriptEntry(entry) "
                       "  cc.Director:getInstance():getOpenGLView():setDesignResolutionSize(" +
                       std::to_string(step.width) + ", " + std::to_string(step.height) +
                       ", 2) "
                       "  changed = true "
                       "end, 0, false)")
                          .c_str());
            // Stops with the frame in which the function ran, so the batch count below belongs to
            // that very frame; five frames is the limit if it does not run.
            for (int frame = 0; frame < 5 && evalString(L, "return tostring(changed)") != "true"; ++frame)
                pass();
            // Tells a function that did not run from a sprite that was culled wrongly.
            EXPECT_EQ("true", evalString(L, "return tostring(changed)")) << step.width;
        }
        else
        {
            WindowResizer* resizer = WindowResizer::create(Size(step.width, step.height));
            root->addChild(resizer, 0);
            // Moving by one pixel makes the sprite's transform change in the same frame as the
            // window, without carrying it across the window's edge.
            sprite->setPosition(sprite->getPosition().x, sprite->getPosition().y + 1);
            pass();
            // Taken out so that the next step has a single resizer, its own.
            root->removeChild(resizer, true);
        }
        EXPECT_EQ(step.batches, director->getRenderer()->getDrawnBatches()) << step.how << " " << step.width;
    }
    // Undoes setScriptEngine() above, so that the engine is not left in place for whatever runs
    // next.
    ScriptEngineManager::getInstance()->removeScriptEngine();
}

} // namespace
} // namespace tesmo::test
