/*
 * Checks that caches keyed by file name drop what they hold when a file is rewritten under the
 * same name, but look at the file only after a purge. Each row of the kinds table bundles member
 * functions that write, make and measure one sort of asset, and the parameterized tests run the
 * same steps over every row. Nodes made for those rows are retained until teardown, so an object
 * from the first update can be compared with one from the second. Two further tests cover a
 * texture reloaded in place and a sheet of which just one file changes.
 */
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "sprites-text-menus/UpdateFolderFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Two updates written in place: the second lands at the full path of the first, so only the
// caches' own look at their files can tell.
class SecondUpdateTest : public UpdateFolderTest
{
public:
    // One kind of file-keyed cache: what an update of it writes (1 or 2) and the width a new
    // object made from its name shows after each.
    struct Kind
    {
        // Becomes the last part of the test's name, so it has to be unique in the table and made
        // of characters GoogleTest accepts there.
        const char* name;
        // With purge false the new bytes are on disk but the file utilities are not told, which
        // leaves the caches on what they had.
        void (SecondUpdateTest::*write)(int update, bool purge);
        Node* (SecondUpdateTest::*make)();
        // Has to differ between update 1 and update 2, or a stale entry would pass for a fresh
        // one.
        float (SecondUpdateTest::*expectedWidth)(int update) const;
        // What the cache shares between objects of one file, to tell a kept entry from a new one.
        const void* (SecondUpdateTest::*shared)(Node* made) const;
        // The width an object shows: its own, or that of the picture its glyphs are cut from.
        float (SecondUpdateTest::*measure)(Node* made) const = &SecondUpdateTest::widthOf;
    };

    // Releases the nodes first, while the base fixture they were made under is still up.
    void TearDown() override
    {
        for (Node* node : held)
            node->release();
        UpdateFolderTest::TearDown();
    }

    // Retains the node so that it stays alive, along with what it shows, until TearDown. Null
    // passes through unrecorded, and the measuring functions turn it into -1, so a failed creation
    // shows up as a wrong width.
    Node* hold(Node* node)
    {
        if (node != nullptr)
        {
            node->retain();
            held.push_back(node);
        }
        return node;
    }

    // Both branches put the bytes at the same name. Assets made of several files pass false for
    // all but the last one, so the purge comes when the whole set is in place.
    void write(const std::string& name, const std::string& bytes, bool purge) const
    {
        if (purge)
            update(name, bytes);
        else
            place(name, bytes);
    }

    // A picture update * 8 pixels wide, made beside the packaged resources and copied over.
    std::string pictureOfUpdate(int update) const
    {
        return bytesOf(writePng("made/" + std::to_string(update) + ".png", 8 * update, 4));
    }

    // ---- a picture ----
    void writePicture(int update, bool purge) { write("img/p.png", pictureOfUpdate(update), purge); }
    Node* makeSprite() { return hold(Sprite::create("img/p.png")); }
    // Update 1 gives 8 and update 2 gives 16, the same widths pictureOfUpdate writes. The sprite
    // sheet row uses this too, as its frame covers the whole picture.
    float pictureWidth(int update) const { return 8.0f * static_cast<float>(update); }
    const void* textureOf(Node* made) const { return static_cast<Sprite*>(made)->getTexture(); }

    // ---- a TrueType font: DejaVu Sans Mono, then DejaVu Sans ----
    std::string fontOfUpdate(int update) const { return update == 1 ? monoFont : packagedFont; }
    void writeTrueType(int update, bool purge) { write("fonts/f.ttf", bytesOf(fontOfUpdate(update)), purge); }
    Node* makeTrueTypeLabel() { return hold(Label::createWithTTF(kText, "fonts/f.ttf", 40)); }
    // Works out the width from the font file itself at size 40, the size the label is made with,
    // so the expected value does not pass through the cached name.
    float trueTypeWidth(int update) const { return textWidthIn(fontOfUpdate(update), 40); }
    const void* atlasOf(Node* made) const { return static_cast<Label*>(made)->getFontAtlas(); }

    // ---- a bitmap font whose "i" is 10 pixels wide, then 30 ----
    void writeBitmapFont(int update, bool purge)
    {
        // The page is the same for both updates and goes in without a purge; the .fnt file written
        // after it is the one that changes.
        write("fonts/page.png", bytesOf(writePng("made/page.png", 128, 128)), false);
        write("fonts/b.fnt", boxFont(update == 1 ? 10 : 30), purge);
    }
    Node* makeBitmapFontLabel() { return hold(Label::createWithBMFont("fonts/b.fnt", "ii")); }
    // Two letters of 10 pixels make 20, two of 30 make 60.
    float bitmapFontWidth(int update) const { return update == 1 ? 20.0f : 60.0f; }

    // ---- a sprite sheet whose one frame is its whole picture, 8 pixels wide, then 16 ----
    void writeSheet(int update, bool purge)
    {
        // The picture goes first and unpurged, so that by the purge on the list both files belong
        // to the same update. For update 2 the list then says {{0,0},{16,4}} and the picture is 16
        // by 4.
        write("img/s.png", pictureOfUpdate(update), false);
        const std::string size = "{" + std::to_string(8 * update) + ",4}";
        const std::string made = (folder / "made/s.plist").string();
        EXPECT_TRUE(PropertyList::writeFile(
            sheetOf(2, {{"s-frame", format2Frame("{{0,0}," + size + "}", false, size)}}, "s.png"), made));
        write("img/s.plist", bytesOf(made), purge);
    }
    // Adds the sheet by name on every call, even when it is already loaded. It is up to the frame
    // cache to decide whether the list has to be read again.
    Node* makeFrameSprite()
    {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("img/s.plist");
        return hold(Sprite::createWithSpriteFrameName("s-frame"));
    }
    // Ignores the node and asks the cache by name, as the frame is what sprites of this sheet have
    // in common.
    const void* frameOf(Node*) const { return SpriteFrameCache::getInstance()->getSpriteFrameByName("s-frame"); }

    // ---- a char-map list whose cells are 8 pixels wide, then 16, on a picture of ten cells ----
    void writeCharMapList(int update, bool purge)
    {
        // The picture always holds ten cells: 80 pixels wide for update 1, 160 for update 2. Only
        // the cell width in the list tells a label how wide a digit is.
        const int cell = 8 * update;
        write("img/m.png", bytesOf(writePng("made/m" + std::to_string(update) + ".png", 10 * cell, 16)), false);
        const std::string made = (folder / "made/m.plist").string();
        EXPECT_TRUE(PropertyList::writeFile(ValueMap{{"textureFilename", Value("m.png")},
                                                     {"itemWidth", Value(cell)},
                                                     {"itemHeight", Value(16)},
                                                     {"firstChar", Value(48)}},
                                            made));
        write("img/m.plist", bytesOf(made), purge);
    }
    Node* makeCharMapListLabel() { return hold(withDigits(Label::createWithCharMap("img/m.plist"))); }
    // Gives the label two digits to measure; a label that could not be made stays null for hold to
    // pass on.
    static Label* withDigits(Label* label)
    {
        if (label != nullptr)
            label->setString("00");
        return label;
    }
    // Two digits of 8 pixels make 16, two of 16 make 32.
    float charMapListWidth(int update) const { return 2.0f * 8.0f * static_cast<float>(update); }

    // ---- a char-map picture of ten 8-pixel cells, then twenty: the cells stay, the picture grows ----
    void writeCharMapPicture(int update, bool purge)
    {
        write("img/c.png", bytesOf(writePng("made/c" + std::to_string(update) + ".png", 80 * update, 16)), purge);
    }
    // The cell size is an argument here, not something read from a file, so the label is equally
    // wide after both updates. That is why this row measures the atlas page instead of the label.
    Node* makeCharMapPictureLabel() { return hold(withDigits(Label::createWithCharMap("img/c.png", 8, 16, 48))); }
    float charMapPictureWidth(int update) const { return 80.0f * static_cast<float>(update); }
    // Walks from label to atlas to its first page and gives -1 if any of them is absent, a value
    // no expected width can equal.
    float atlasPictureWidth(Node* made) const
    {
        const FontAtlas* atlas = made != nullptr ? static_cast<Label*>(made)->getFontAtlas() : nullptr;
        const Texture2D* page = atlas != nullptr ? atlas->getTexture(0) : nullptr;
        return page != nullptr ? static_cast<float>(page->getPixelsWide()) : -1.0f;
    }

    // Makes a new object on each call, so its result is what the cache hands out at that moment.
    float widthOfMade(const Kind& kind) { return (this->*kind.measure)((this->*kind.make)()); }

    float widthOf(Node* node) const { return node != nullptr ? node->getContentSize().width : -1.0f; }

    // Each entry stands for one retain, given back in TearDown.
    std::vector<Node*> held;
};

// Adds the parameter apart from the base fixture, so tests written on SecondUpdateTest itself run
// once and not once per kind.
class EveryFileKeyedCache : public SecondUpdateTest, public ::testing::WithParamInterface<SecondUpdateTest::Kind>
{
};

// The functions are named through the derived class but declared in SecondUpdateTest, so their
// pointers have the type the fields ask for. A row that leaves out the last member measures with
// widthOf.
const SecondUpdateTest::Kind kKinds[] = {
    {"Picture", &EveryFileKeyedCache::writePicture, &EveryFileKeyedCache::makeSprite,
     &EveryFileKeyedCache::pictureWidth, &EveryFileKeyedCache::textureOf},
    {"TrueTypeFont", &EveryFileKeyedCache::writeTrueType, &EveryFileKeyedCache::makeTrueTypeLabel,
     &EveryFileKeyedCache::trueTypeWidth, &EveryFileKeyedCache::atlasOf},
    {"BitmapFont", &EveryFileKeyedCache::writeBitmapFont, &EveryFileKeyedCache::makeBitmapFontLabel,
     &EveryFileKeyedCache::bitmapFontWidth, &EveryFileKeyedCache::atlasOf},
    {"SpriteSheet", &EveryFileKeyedCache::writeSheet, &EveryFileKeyedCache::makeFrameSprite,
     &EveryFileKeyedCache::pictureWidth, &EveryFileKeyedCache::frameOf},
    {"CharMapList", &EveryFileKeyedCache::writeCharMapList, &EveryFileKeyedCache::makeCharMapListLabel,
     &EveryFileKeyedCache::charMapListWidth, &EveryFileKeyedCache::atlasOf},
    {"CharMapPicture", &EveryFileKeyedCache::writeCharMapPicture, &EveryFileKeyedCache::makeCharMapPictureLabel,
     &EveryFileKeyedCache::charMapPictureWidth, &EveryFileKeyedCache::atlasOf,
     &EveryFileKeyedCache::atlasPictureWidth},
};

// The shown object must not change under its owner: with the picture kind it stays 8 wide while
// the sprite made after the second purge is 16 wide.
TEST_P(EveryFileKeyedCache, ANewObjectShowsTheSecondUpdateAndTheShownOneKeepsTheFirst)
{
    const Kind& kind = GetParam();
    (this->*kind.write)(1, true);
    Node* shown = (this->*kind.make)();
    ASSERT_EQ((this->*kind.measure)(shown), (this->*kind.expectedWidth)(1));

    (this->*kind.write)(2, true);
    EXPECT_EQ(widthOfMade(kind), (this->*kind.expectedWidth)(2));
    EXPECT_EQ((this->*kind.measure)(shown), (this->*kind.expectedWidth)(1));
}

// Compares the shared object by address. The width alone could not tell a kept entry from one read
// again, since both would show the second update.
TEST_P(EveryFileKeyedCache, APurgeThatChangedNothingKeepsTheEntry)
{
    const Kind& kind = GetParam();
    (this->*kind.write)(1, true);
    (this->*kind.make)();
    (this->*kind.write)(2, true);
    // Stays held while the next object is made, so the two are alive side by side when their
    // shared parts are compared.
    Node* second = (this->*kind.make)();
    const void* entry = (this->*kind.shared)(second);
    ASSERT_NE(entry, nullptr);

    FileUtils::getInstance()->purgeCachedEntries();
    Node* again = (this->*kind.make)();
    EXPECT_EQ((this->*kind.shared)(again), entry);
    EXPECT_EQ((this->*kind.measure)(again), (this->*kind.expectedWidth)(2));
}

// Guards the cost of a lookup: the old width must come back until the purge, and the purge alone,
// with no further write, must bring the new one.
TEST_P(EveryFileKeyedCache, AFileChangedWithoutAPurgeIsNotLookedAt)
{
    const Kind& kind = GetParam();
    (this->*kind.write)(1, true);
    (this->*kind.make)();
    (this->*kind.write)(2, false);
    EXPECT_EQ(widthOfMade(kind), (this->*kind.expectedWidth)(1));
    FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(widthOfMade(kind), (this->*kind.expectedWidth)(2));
}

// A reload changes the texture object in place, from 8 to 16 pixels wide here. If the entry kept
// the file state from before the reload, the next purge would take the file for changed and
// replace a texture that is already current.
TEST_F(SecondUpdateTest, ATextureReloadedFromItsRewrittenFileIsKeptByTheNextPurge)
{
    writePicture(1, true);
    Texture2D* texture = static_cast<Sprite*>(makeSprite())->getTexture();
    writePicture(2, false);
    ASSERT_TRUE(Director::getInstance()->getTextureCache()->reloadTexture("img/p.png"));
    EXPECT_EQ(texture->getPixelsWide(), 16);
    FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(static_cast<Sprite*>(makeSprite())->getTexture(), texture) << "the reload stamped the file it read";
}

// A sheet's entry depends on its list and its picture: either written again alone makes a frame
// asked for by name come from the new file. The list cuts 8 of the picture's 8 pixels, then 4;
// the picture is 8 wide, then 24.
TEST_F(SecondUpdateTest, ASheetIsReadAgainWhenEitherOfItsFilesAloneChanges)
{
    // Writes a list with one frame of the given width and leaves the purge to the caller. It runs
    // before any picture is made in a round, so it creates the made folder itself.
    const auto writeList = [this](int frameWidth)
    {
        const std::string size = "{" + std::to_string(frameWidth) + ",4}";
        const std::string made = (folder / "made/s.plist").string();
        fs::create_directories(folder / "made");
        EXPECT_TRUE(PropertyList::writeFile(
            sheetOf(2, {{"s-frame", format2Frame("{{0,0}," + size + "}", false, size)}}, "s.png"), made));
        place("img/s.plist", bytesOf(made));
    };
    // Puts both widths into one string, such as "4 on 8" for a 4-pixel frame on an 8-pixel
    // picture, so one comparison shows which of the two files was read.
    const auto shown = [](Sprite* sprite)
    {
        return sprite != nullptr && sprite->getTexture() != nullptr
                   ? std::to_string(static_cast<int>(sprite->getContentSize().width)) + " on " +
                         std::to_string(sprite->getTexture()->getPixelsWide())
                   : std::string("none");
    };
    struct Case
    {
        const char* name;
        std::function<void()> writeAlone;
        const char* shown;
    };
    const Case cases[] = {
        {"list", [&] { writeList(4); }, "4 on 8"},
        {"picture", [&] { place("img/s.png", bytesOf(writePng("made/24.png", 24, 4))); }, "8 on 24"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Drops the frames of the round before, and the writes below restore both files, so each
        // case starts from "8 on 8" whatever the last one left.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        writeList(8);
        place("img/s.png", pictureOfUpdate(1));
        FileUtils::getInstance()->purgeCachedEntries();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("img/s.plist");
        ASSERT_EQ(shown(Sprite::createWithSpriteFrameName("s-frame")), "8 on 8");
        each.writeAlone();
        FileUtils::getInstance()->purgeCachedEntries();
        // The sheet is not added again here. The lookup by name has to notice the change on its
        // own.
        EXPECT_EQ(shown(Sprite::createWithSpriteFrameName("s-frame")), each.shown);
    }
}

// The generator replaces GoogleTest's numeric suffixes with the kind's name, so a failure ends in
// /Picture or /BitmapFont.
INSTANTIATE_TEST_SUITE_P(SecondUpdate, EveryFileKeyedCache, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tesmo::test
