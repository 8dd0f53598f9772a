/*
 * Checks how the sprite frame cache turns sheet dictionaries and .plist files into frames, when it
 * reads a sheet again and which removals drop which frames. A test writes images and sheets into
 * the fixture's resource folder or builds a dictionary in memory, adds it to the cache and looks
 * the frames up by name. The cache is one shared instance, so tests that add several sheets clear
 * it or use fresh names where a leftover frame would hide the result. Textures compare by pointer,
 * which shows that a sheet found the cached texture and did not load a second one.
 */
#include "sprites-text-menus/SpriteFrameCache.h"

#include "SpriteFixtures.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/FileOpenings.h"

#include <string>

namespace tesmo::test
{
namespace
{

class SpriteFrameCacheTest : public SpriteResources
{
protected:
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
};

TEST_F(SpriteFrameCacheTest, EveryFormatGivesTheFramesGeometryInPixels)
{
    struct Case
    {
        // Ends up in the sheet's metadata and selects which keys of the frame dictionary are read.
        int format;
        ValueMap frame;
        // Keeps the upright width and height even for a rotated frame: the format 3 row expects 30
        // x 40 with rotated set.
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size originalSize;
    };
    // The rows hold the odd cases too. Format 0 takes a number given as the string "-6" and makes
    // the original width -64 into 64. Format 1 ignores its rotated key, so true is read as false.
    // Format 2 accepts the string "true". Format 3 takes the size from spriteSize, so the 99 x 99
    // in textureRect must not appear.
    const Case cases[] = {
        {0,
         {{"x", Value(1)}, {"y", Value(2)}, {"width", Value(3)}, {"height", Value(4)}, {"offsetX", Value(5.5)},
          {"offsetY", Value("-6")}, {"originalWidth", Value(-64)}, {"originalHeight", Value(9)}},
         Rect(1, 2, 3, 4), false, Vec2(5.5f, -6), Size(64, 9)},
        {1,
         {{"frame", Value("{{1,2},{3,4}}")}, {"rotated", Value(true)}, {"offset", Value("{5,6}")},
          {"sourceSize", Value("{7,8}")}},
         Rect(1, 2, 3, 4), false, Vec2(5, 6), Size(7, 8)},
        {2,
         {{"frame", Value("{{1,2},{3,4}}")}, {"rotated", Value("true")}, {"offset", Value("{5,6}")},
          {"sourceSize", Value("{7,8}")}},
         Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8)},
        {3,
         {{"textureRect", Value("{{10,20},{99,99}}")}, {"spriteSize", Value("{30,40}")},
          {"textureRotated", Value(true)}, {"spriteOffset", Value("{1,-1}")}, {"spriteSourceSize", Value("{32,42}")}},
         Rect(10, 20, 30, 40), true, Vec2(1, -1), Size(32, 42)},
    };
    Texture2D* texture = director->getTextureCache()->addImage(writePng("sheet.png", 64, 64));
    for (const Case& item : cases)
    {
        // Every row names its frame "f", and the first frame under a name wins; without this the
        // later rows would be compared with the frame of format 0.
        cache()->removeSpriteFrames();
        cache()->addSpriteFramesWithDictionary(sheetOf(item.format, {{"f", Value(item.frame)}}), texture);
        SpriteFrame* frame = cache()->getSpriteFrameByName("f");
        // Stops the test here, since the checks below dereference the frame.
        ASSERT_NE(nullptr, frame) << item.format;
        EXPECT_EQ(item.rect, frame->getRectInPixels()) << item.format;
        EXPECT_EQ(item.rotated, frame->isRotated()) << item.format;
        EXPECT_EQ(item.offset, frame->getOffsetInPixels()) << item.format;
        EXPECT_EQ(item.originalSize, frame->getOriginalSizeInPixels()) << item.format;
        EXPECT_EQ(texture, frame->getTexture());
    }
}

TEST_F(SpriteFrameCacheTest, FormatsOutsideZeroToThreeAddNothing)
{
    const ValueMap frames{{"f", format2Frame("{{0,0},{1,1}}")}};
    // 4 lies just above the accepted range and -1 just below it. The frame itself is well formed
    // for format 2, so the format number is what keeps it out.
    for (int format : {4, -1})
    {
        cache()->addSpriteFramesWithDictionary(sheetOf(format, frames), nullptr);
        EXPECT_EQ(0u, cache()->getSpriteFrameCount()) << format;
    }
    // No metadata at all is format 0.
    cache()->addSpriteFramesWithDictionary(ValueMap{{"frames", Value(frames)}}, nullptr);
    // The frame has none of format 0's keys, such as x or width, so its presence is checked and
    // not its geometry.
    EXPECT_NE(nullptr, cache()->getSpriteFrameByName("f"));
}

TEST_F(SpriteFrameCacheTest, PointsArePixelsOverTheContentScale)
{
    // With two pixels to a point, the 64 x 32 pixel frame must report 32 x 16 points, for its
    // rectangle and its original size alike.
    director->setContentScaleFactor(2.0f);
    cache()->addSpriteFramesWithDictionary(sheetOf(2, {{"f", format2Frame("{{0,0},{64,32}}", false, "{64,32}")}}),
                                           nullptr);
    SpriteFrame* frame = cache()->getSpriteFrameByName("f");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(Rect(0, 0, 32, 16), frame->getRect());
    EXPECT_EQ(Size(32, 16), frame->getOriginalSize());
    // Puts the factor back to one pixel per point, so that it does not reach beyond this test.
    director->setContentScaleFactor(1.0f);
}

TEST_F(SpriteFrameCacheTest, TheFirstFrameLoadedUnderANameWins)
{
    cache()->addSpriteFramesWithDictionary(sheetOf(2, {{"f", format2Frame("{{1,1},{2,2}}")}}), nullptr);
    cache()->addSpriteFramesWithDictionary(sheetOf(2, {{"f", format2Frame("{{5,5},{6,6}}")}}), nullptr);
    // The rectangle tells the two sheets apart: {1,1,2,2} came first and must survive {5,5,6,6}.
    EXPECT_EQ(Rect(1, 1, 2, 2), cache()->getSpriteFrameByName("f")->getRectInPixels());
}

TEST_F(SpriteFrameCacheTest, ASheetWithoutTextureNameLoadsThePngOfItsName)
{
    // One image serves two sheets: "ui.plist" has its extension replaced and "ui" has one
    // appended, and both must arrive at ui.png.
    writePng("ui.png", 8, 8);
    writePlist("ui.plist", sheetOf(2, {{"a", format2Frame("{{0,0},{8,8}}")}}));
    writePlist("ui", sheetOf(2, {{"b", format2Frame("{{0,0},{8,8}}")}}));
    // Loaded beforehand, so that equal pointers below show both sheets using this cached texture.
    Texture2D* expected = director->getTextureCache()->addImage("ui.png");
    for (const std::string& sheet : {std::string("ui.plist"), std::string("ui")})
        cache()->addSpriteFramesWithFile(sheet);
    ASSERT_NE(nullptr, cache()->getSpriteFrameByName("a"));
    ASSERT_NE(nullptr, cache()->getSpriteFrameByName("b"));
    EXPECT_EQ(expected, cache()->getSpriteFrameByName("a")->getTexture());
    EXPECT_EQ(expected, cache()->getSpriteFrameByName("b")->getTexture());
}

TEST_F(SpriteFrameCacheTest, ASheetIsReadOnceUntilAFrameIsRemoved)
{
    writePng("s.png", 8, 8);
    writePlist("s.plist", sheetOf(2, {{"first", format2Frame("{{0,0},{8,8}}")}}));
    cache()->addSpriteFramesWithFile("s.plist");
    // What the file says now is only seen by a new read.
    writePlist("s.plist", sheetOf(2, {{"second", format2Frame("{{0,0},{8,8}}")}}));
    cache()->addSpriteFramesWithFile("s.plist");
    // The second call was skipped because the sheet counts as loaded, although the file now holds
    // another frame.
    EXPECT_EQ(nullptr, cache()->getSpriteFrameByName("second"));

    // No frame has this name, yet the removal still makes the cache forget that s.plist was
    // loaded, so the next call reads the file.
    cache()->removeSpriteFrameByName("unrelated");
    cache()->addSpriteFramesWithFile("s.plist");
    EXPECT_NE(nullptr, cache()->getSpriteFrameByName("second"));
}

TEST_F(SpriteFrameCacheTest, EveryFormRecordsASheetOnlyOnceRead)
{
    // The texture of its name is there before the sheet is.
    writePng("ghost.png", 8, 8);
    // The sheet does not exist yet. Had this call recorded it as loaded, the same call below would
    // be skipped and the frame would be missing.
    cache()->addSpriteFramesWithFile("ghost.plist");
    EXPECT_FALSE(cache()->isFileLoaded("ghost.plist"));
    writePlist("ghost.plist", sheetOf(2, {{"ghost", format2Frame("{{0,0},{8,8}}")}}));
    cache()->addSpriteFramesWithFile("ghost.plist");
    EXPECT_NE(nullptr, cache()->getSpriteFrameByName("ghost"));

    Texture2D* texture = director->getTextureCache()->addImage(writePng("t.png", 8, 8));
    // Missing at first: a later call tries again.
    cache()->addSpriteFramesWithFile("late.plist", texture);
    EXPECT_FALSE(cache()->isFileLoaded("late.plist"));
    writePlist("late.plist", sheetOf(2, {{"late", format2Frame("{{0,0},{8,8}}")}}));
    // The sheet failed through the overload that takes a texture and is now retried through the
    // one that takes a texture's file name; both must agree on what counts as loaded.
    cache()->addSpriteFramesWithFile("late.plist", std::string("t.png"));
    EXPECT_TRUE(cache()->isFileLoaded("late.plist"));
    EXPECT_EQ(texture, cache()->getSpriteFrameByName("late")->getTexture());

    // A texture that cannot be loaded records nothing.
    writePlist("other.plist", sheetOf(2, {{"other", format2Frame("{{0,0},{8,8}}")}}));
    cache()->addSpriteFramesWithFile("other.plist", std::string("missing.png"));
    EXPECT_FALSE(cache()->isFileLoaded("other.plist"));
    EXPECT_EQ(nullptr, cache()->getSpriteFrameByName("other"));
}

TEST_F(SpriteFrameCacheTest, ASheetWhoseTextureFailsIsNotReadAgainUntilEitherChanges)
{
    const std::string sheet = writePlist("lost.plist", sheetOf(2, {{"lost", format2Frame("{{0,0},{8,8}}")}}));
    // Starts after the sheet is written, so that the count is about the cache's reads.
    FileOpenings openings(sheet);
    for (int i = 0; i < 10; ++i)
        cache()->addSpriteFramesWithFile(i % 2 == 0 ? "lost.plist" : "./lost.plist");
    // Ten calls, five under each spelling of the path, open the file once: the failure is
    // remembered, and "./lost.plist" counts as the same sheet.
    EXPECT_EQ(1, openings.take());
    EXPECT_FALSE(cache()->isFileLoaded("lost.plist"));
    // The texture it names arrives: the sheet loads.
    writePng("lost.png", 8, 8);
    // The sheet itself is unchanged; the arrival of its image is enough for it to be read again.
    cache()->addSpriteFramesWithFile("lost.plist");
    EXPECT_EQ(1, openings.take());
    EXPECT_NE(nullptr, cache()->getSpriteFrameByName("lost"));
}

TEST_F(SpriteFrameCacheTest, AnAliasFindsItsFrameUntilTheFrameIsRemoved)
{
    ValueMap frame{{"textureRect", Value("{{0,0},{4,4}}")},
                   {"spriteSize", Value("{4,4}")},
                   {"aliases", Value(ValueVector{Value("alias1"), Value("alias2")})}};
    cache()->addSpriteFramesWithDictionary(sheetOf(3, {{"real", Value(frame)}}), nullptr);
    SpriteFrame* real = cache()->getSpriteFrameByName("real");
    ASSERT_NE(nullptr, real);
    // An alias gives the very same frame object and not a copy.
    EXPECT_EQ(real, cache()->getSpriteFrameByName("alias1"));
    EXPECT_EQ(real, cache()->getSpriteFrameByName("alias2"));

    // Removing by an alias removes the frame behind it, and with it the real name and the other
    // alias.
    cache()->removeSpriteFrameByName("alias1");
    EXPECT_EQ(nullptr, cache()->getSpriteFrameByName("real"));
    EXPECT_EQ(nullptr, cache()->getSpriteFrameByName("alias1"));
    EXPECT_EQ(nullptr, cache()->getSpriteFrameByName("alias2"));
}

TEST_F(SpriteFrameCacheTest, RemovalsBySheetTextureAndUse)
{
    Texture2D* first = director->getTextureCache()->addImage(writePng("one.png", 8, 8));
    Texture2D* second = director->getTextureCache()->addImage(writePng("two.png", 8, 8));
    // Kept in a variable because the last step removes frames by the names in this same
    // dictionary.
    const ValueMap sheet = sheetOf(2, {{"a", format2Frame("{{0,0},{1,1}}")}, {"b", format2Frame("{{0,0},{1,1}}")}});
    cache()->addSpriteFramesWithDictionary(sheet, first);
    cache()->addSpriteFramesWithDictionary(sheetOf(2, {{"c", format2Frame("{{0,0},{1,1}}")}}), second);

    // Frames "a" and "b" use the other texture, so two must remain.
    cache()->removeSpriteFramesFromTexture(second);
    EXPECT_EQ(nullptr, cache()->getSpriteFrameByName("c"));
    EXPECT_EQ(2u, cache()->getSpriteFrameCount());

    // Only the frames that the cache alone holds go.
    drainPool();
    SpriteFrame* kept = cache()->getSpriteFrameByName("a");
    // Stands for a user of the frame: "a" now has a reference beside the cache's, while "b", with
    // the pool drained, does not.
    kept->retain();
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(kept, cache()->getSpriteFrameByName("a"));
    EXPECT_EQ(nullptr, cache()->getSpriteFrameByName("b"));
    // Balances the retain; the cache still holds the frame until the next removal.
    kept->release();

    // "b" is already gone; a name without a frame must not disturb the removal of "a".
    cache()->removeSpriteFramesFromDictionary(sheet);
    EXPECT_EQ(0u, cache()->getSpriteFrameCount());
}

TEST_F(SpriteFrameCacheTest, ACloneKeepsTheTextureAndThePixels)
{
    Texture2D* texture = director->getTextureCache()->addImage(writePng("c.png", 8, 8));
    // The numbers 1 to 8 all differ, so a clone that mixed up two fields would show.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8));
    SpriteFrame* copy = frame->clone();
    EXPECT_NE(frame, copy);
    EXPECT_EQ(texture, copy->getTexture());
    EXPECT_EQ(frame->getRectInPixels(), copy->getRectInPixels());
    EXPECT_TRUE(copy->isRotated());
    EXPECT_EQ(frame->getOffsetInPixels(), copy->getOffsetInPixels());
    EXPECT_EQ(frame->getOriginalSizeInPixels(), copy->getOriginalSizeInPixels());
}

// A sheet's texture name comes with hot updates: it may not leave the resource folders.
TEST_F(SpriteFrameCacheTest, ATextureNameOutsideTheResourceFoldersLoadsNothing)
{
    // Lies beside the test's folder and not in it, so TearDown does not remove it; the last line
    // of the test does.
    const std::filesystem::path outside = folder.parent_path() / "outside-resources";
    std::filesystem::create_directories(outside);
    const Bytes png = rgbaPng(Bytes(4 * 4 * 4, 0xFF), 4, 4);
    std::ofstream(outside / "secret.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    writePng("sub/inside.png", 4, 4);

    struct Case
    {
        std::string textureName;
        bool loads;
    };
    // Relative names start from the sheet's folder, "sub". The first two rows point at a file that
    // exists, so they fail for its place and not for its absence. The third climbs out of "sub"
    // but stays within the resource folder, which is allowed.
    const Case cases[] = {
        {"../../outside-resources/secret.png", false},
        {(outside / "secret.png").string(), false},
        {"../sub/inside.png", true},
        {"inside.png", true},
    };
    int sheet = 0;
    for (const Case& item : cases)
    {
        // A new sheet and frame name for each row keeps the outcome of one row from deciding the
        // next.
        const std::string name = "sub/sheet" + std::to_string(++sheet) + ".plist";
        writePlist(name, sheetOf(2, {{"frame" + std::to_string(sheet), format2Frame("{{0,0},{4,4}}")}},
                                 item.textureName));
        cache()->addSpriteFramesWithFile(name);
        EXPECT_EQ(item.loads, cache()->getSpriteFrameByName("frame" + std::to_string(sheet)) != nullptr)
            << item.textureName;
        // A refused texture must also leave the sheet unrecorded, as any failed load does.
        EXPECT_EQ(item.loads, cache()->isFileLoaded(name)) << item.textureName;
    }
    std::filesystem::remove_all(outside);
}

} // namespace
} // namespace tesmo::test
