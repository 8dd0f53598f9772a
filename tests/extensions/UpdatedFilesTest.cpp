// A game updated by cc.AssetsManager from a server on loopback, as a game is: its own files first
// on the search path, the updater putting its folder in front, and nothing called by the game
// between the update and the objects it makes. Every kind of file a cache keeps is updated twice,
// the second time into the same folder; each object made after an update shows that update's
// file, and each made before keeps what it showed.

#include "3d/Animation3D.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/ModelFixtures.h"
#include "3d/Sprite3D.h"
#include "editor-support/studio/ArmatureExports.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"
#include "extensions/AssetsManagerFixtures.h"
#include "platform/ImageFixtures.h"
#include "platform/linux/FontLocator.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/Label.h"
#include "platform/linux/PropertyList.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "support/FontTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;
using hotupdate::PackageEntry;
using Files = std::vector<PackageEntry>;

class UpdatedFilesTest : public hotupdate::HotUpdateOn<FontTestFolder>
{
public:
    // One kind of file: its files in each version (1 is the game's own), what the game makes from
    // it by name, and what that shows, worked out from the version apart from the engine.
    struct Kind
    {
        const char* name;
        Files (UpdatedFilesTest::*files)(int version) const;
        Ref* (UpdatedFilesTest::*make)();
        std::string (UpdatedFilesTest::*shown)(Ref* made) const;
        std::string (UpdatedFilesTest::*expected)(int version) const;
        // Done once the game's own files are in place, before any update.
        void (UpdatedFilesTest::*atLaunch)() = nullptr;
    };

    void SetUp() override
    {
        FontTestFolder::SetUp();
        game = folder / "game";
        fs::create_directories(game);
        FileUtils::getInstance()->setSearchPaths({game.string() + "/"});
        for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"})
        {
            fonts.push_back(platform::FontLocator::findFamily(family));
            ASSERT_FALSE(fonts.back().empty()) << family << " is not installed";
        }
        manager = makeManager();
    }

    void TearDown() override
    {
        for (Ref* made : held)
            made->release();
        endUpdates();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        FontAtlasCache::purgeCachedData();
        studio::ArmatureDataManager::destroyInstance();
        timeline::ActionTimelineCache::destroyInstance();
        FontTestFolder::TearDown();
    }

    // The game's own files, beside its program.
    void install(const Files& files) const
    {
        for (const PackageEntry& file : files)
            testing::writeBytes(game / file.name, file.content);
    }

    // Serves the files as the package of the version and lets the updater install it.
    void update(int version, const Files& files)
    {
        serve("version " + std::to_string(version), hotupdate::makePackage(files));
        runUpdate(manager);
        ASSERT_EQ(_delegate.successes, 1) << "version " << version << " was not installed";
    }

    Ref* hold(Ref* made)
    {
        if (made != nullptr)
        {
            made->retain();
            held.push_back(made);
        }
        return made;
    }

    static std::string png(int width, int height) { return whitePngBytes(width, height); }

    std::string plist(const ValueMap& map) const
    {
        const fs::path made = folder / "made.plist";
        EXPECT_TRUE(PropertyList::writeFile(map, made.string()));
        return hotupdate::readWhole(made);
    }

    static std::string width(float value) { return std::to_string(static_cast<int>(std::lround(value))); }

    // ---- a picture, 8 pixels wide per version ----
    Files pictureFiles(int version) const { return {{"img/p.png", png(8 * version, 4)}}; }
    Ref* makeSprite() { return hold(Sprite::create("img/p.png")); }
    std::string spriteWidth(Ref* made) const
    {
        return made != nullptr ? width(static_cast<Sprite*>(made)->getContentSize().width) : "none";
    }
    std::string pictureWidth(int version) const { return std::to_string(8 * version); }

    // ---- a TrueType font: DejaVu Sans, then Sans Mono, then Serif ----
    Files trueTypeFiles(int version) const
    {
        return {{"fonts/f.ttf", hotupdate::readWhole(fonts[static_cast<size_t>(version - 1)])}};
    }
    Ref* makeTrueTypeLabel() { return hold(Label::createWithTTF("iiiiiiii", "fonts/f.ttf", 40)); }
    std::string labelWidth(Ref* made) const
    {
        return made != nullptr ? width(static_cast<Label*>(made)->getContentSize().width) : "none";
    }
    // Eight advances of "i", each whole pixels, from the font file's own units.
    std::string trueTypeWidth(int version) const
    {
        return width(8.0f * std::round(advanceInFont(U'i', 40, fonts[static_cast<size_t>(version - 1)])));
    }

    // ---- a bitmap font whose "i" is 10 pixels wide per version, on a page of 128, 64, 32 ----
    Files bitmapFontFiles(int version) const
    {
        const int box = 10 * version;
        const int page = 256 >> version;
        return {{"fonts/b.fnt", "common lineHeight=40 base=30 scaleW=" + std::to_string(page) +
                                    " scaleH=" + std::to_string(page) + " pages=1\npage id=0 file=\"page.png\"\n"
                                    "char id=105 x=0 y=0 width=" + std::to_string(box) +
                                    " height=30 xoffset=0 yoffset=0 xadvance=" + std::to_string(box) + " page=0\n"},
                {"fonts/page.png", png(page, page)}};
    }
    Ref* makeBitmapFontLabel() { return hold(Label::createWithBMFont("fonts/b.fnt", "ii")); }
    std::string labelAndPage(Ref* made) const
    {
        Label* label = static_cast<Label*>(made);
        const FontAtlas* atlas = label != nullptr ? label->getFontAtlas() : nullptr;
        const Texture2D* page = atlas != nullptr ? atlas->getTexture(0) : nullptr;
        return labelWidth(made) + " on " + (page != nullptr ? std::to_string(page->getPixelsWide()) : "none");
    }
    std::string bitmapFontShown(int version) const
    {
        return std::to_string(2 * 10 * version) + " on " + std::to_string(256 >> version);
    }

    // ---- a char-map list of cells 8 pixels wide per version, on a picture of ten cells ----
    Files charMapListFiles(int version) const
    {
        const int cell = 8 * version;
        return {{"img/m.plist", plist({{"textureFilename", Value("m.png")},
                                       {"itemWidth", Value(cell)},
                                       {"itemHeight", Value(16)},
                                       {"firstChar", Value(48)}})},
                {"img/m.png", png(10 * cell, 16)}};
    }
    Ref* makeCharMapListLabel() { return hold(withDigits(Label::createWithCharMap("img/m.plist"))); }
    static Label* withDigits(Label* label)
    {
        if (label != nullptr)
            label->setString("00");
        return label;
    }
    std::string twoCellsWidth(int version) const { return std::to_string(2 * 8 * version); }

    // ---- a char-map picture of ten 8-pixel cells per version: the cells stay, the page grows ----
    Files charMapPictureFiles(int version) const { return {{"img/c.png", png(80 * version, 16)}}; }
    Ref* makeCharMapPictureLabel() { return hold(withDigits(Label::createWithCharMap("img/c.png", 8, 16, 48))); }
    std::string pageWidth(Ref* made) const
    {
        Label* label = static_cast<Label*>(made);
        const FontAtlas* atlas = label != nullptr ? label->getFontAtlas() : nullptr;
        const Texture2D* page = atlas != nullptr ? atlas->getTexture(0) : nullptr;
        return page != nullptr ? std::to_string(page->getPixelsWide()) : "none";
    }
    std::string charMapPageWidth(int version) const { return std::to_string(80 * version); }

    // ---- a sprite sheet read at launch, its frame asked for by name only: 8 pixels wide per
    // version on a picture as wide ----
    Files sheetFiles(int version) const
    {
        const std::string size = "{" + std::to_string(8 * version) + ",4}";
        return {{"img/s.plist",
                 plist(sheetOf(2, {{"s-frame", format2Frame("{{0,0}," + size + "}", false, size)}}, "s.png"))},
                {"img/s.png", png(8 * version, 4)}};
    }
    void loadSheet() { SpriteFrameCache::getInstance()->addSpriteFramesWithFile("img/s.plist"); }
    Ref* makeFrameSprite() { return hold(Sprite::createWithSpriteFrameName("s-frame")); }
    std::string frameSpriteShown(Ref* made) const
    {
        const Sprite* sprite = static_cast<Sprite*>(made);
        const Texture2D* texture = sprite != nullptr ? sprite->getTexture() : nullptr;
        return spriteWidth(made) + " on " + (texture != nullptr ? std::to_string(texture->getPixelsWide()) : "none");
    }
    std::string frameShown(int version) const
    {
        return std::to_string(8 * version) + " on " + std::to_string(8 * version);
    }

    // ---- a model with its skin and animation: a quad, a triangle, a quad again, with two,
    // three and one skin bones, lasting 2, 3 and 4 seconds, on a picture 2 pixels wide per version ----
    Files modelFiles(int version) const
    {
        TestModel model = skinnedQuad("t.png");
        if (version == 2)
        {
            model.indices = {0, 1, 2};
            model.skinBones.push_back({"elbow", Mat4()});
        }
        if (version == 3)
            model.skinBones.pop_back();
        model.length = static_cast<float>(version + 1);
        return {{"3d/m.c3b", c3b(model)}, {"3d/t.png", png(2 * version, 2)}};
    }
    Ref* makeModel()
    {
        auto* sprite = static_cast<Sprite3D*>(hold(Sprite3D::create("3d/m.c3b")));
        animationOf[sprite] = static_cast<Animation3D*>(hold(Animation3D::getOrCreate("3d/m.c3b")));
        return sprite;
    }
    std::string modelShown(Ref* made) const
    {
        const auto* sprite = static_cast<Sprite3D*>(made);
        const auto animation = animationOf.find(made);
        if (sprite == nullptr || sprite->getMesh() == nullptr || sprite->getTexture() == nullptr ||
            animation == animationOf.end() || animation->second == nullptr)
            return "none";
        return std::to_string(sprite->getMesh()->getIndexCount()) + " indices, " +
               std::to_string(sprite->getSkin() != nullptr ? sprite->getSkin()->getSkinBoneCount() : 0u) +
               " bones, " + width(animation->second->getDuration()) + " s, on " +
               std::to_string(sprite->getTexture()->getPixelsWide());
    }
    std::string modelExpected(int version) const
    {
        const char* bones[] = {"2", "3", "1"};
        return std::string(version == 2 ? "3" : "6") + " indices, " + bones[version - 1] + " bones, " +
               std::to_string(version + 1) + " s, on " + std::to_string(2 * version);
    }

    // ---- an OBJ model whose material library names a picture 2 pixels wide per version; the
    // second update brings the library and picture only ----
    Files objFiles(int version) const
    {
        const std::string picture = "k" + std::to_string(version) + ".png";
        Files files = {{"3d/o.mtl", "newmtl skin\nmap_Kd " + picture + "\n"},
                       {"3d/" + picture, png(2 * version, 2)}};
        if (version < 3)
            files.push_back({"3d/o.obj", "mtllib o.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                         "usemtl skin\nf 1/1 2/2 3/3\n"});
        return files;
    }
    Ref* makeObjModel() { return hold(Sprite3D::create("3d/o.obj")); }
    std::string objTexture(Ref* made) const
    {
        const auto* sprite = static_cast<Sprite3D*>(made);
        const Texture2D* texture = sprite != nullptr ? sprite->getTexture() : nullptr;
        return texture != nullptr ? std::to_string(texture->getPixelsWide()) : "none";
    }
    std::string objTextureWidth(int version) const { return std::to_string(2 * version); }

    // ---- a timeline lasting 30 frames per version ----
    Files timelineFiles(int version) const
    {
        return {{"studio/anim.json",
                 nodeTreeFile("{}", "{\"duration\":" + std::to_string(30 * version) + ",\"speed\":1,\"timelines\":[]}")}};
    }
    Ref* makeAction() { return hold(timeline::ActionTimelineCache::getInstance()->createAction("studio/anim.json")); }
    std::string duration(Ref* made) const
    {
        return made != nullptr ? std::to_string(static_cast<timeline::ActionTimeline*>(made)->getDuration()) : "none";
    }
    std::string timelineDuration(int version) const { return std::to_string(30 * version); }

    // ---- an armature export of one movement per version ----
    Files armatureFiles(int version) const
    {
        std::vector<std::string> movements = {"walk", "run", "jump"};
        movements.resize(static_cast<size_t>(version));
        return {{"studio/hero.ExportJson", jsonOf(heroExport("hero", movements))}};
    }
    Ref* makeArmatureData()
    {
        studio::ArmatureDataManager* armatures = studio::ArmatureDataManager::getInstance();
        armatures->addArmatureFileInfo("studio/hero.ExportJson");
        return hold(armatures->getAnimationData("hero"));
    }
    std::string movements(Ref* made) const
    {
        return made != nullptr ? std::to_string(static_cast<studio::AnimationData*>(made)->movementDataDic.size())
                               : "none";
    }
    std::string movementCount(int version) const { return std::to_string(version); }

    // ---- an armature export read at launch, its armature asked for by name only: one bone more
    // per version, the first at (10, -5) per version ----
    Files knightFiles(int version) const { return {{"studio/knight.ExportJson", knightExport("knight", version)}}; }
    static std::string knightExport(const std::string& name, int version)
    {
        using EN = ExportNode;
        std::vector<ExportNode> bones;
        for (int bone = 1; bone <= version + 1; ++bone)
            bones.push_back(EN::object("", {EN::string("name", "b" + std::to_string(bone)), EN::string("parent", ""),
                                            EN::number("x", std::to_string(10 * version)),
                                            EN::number("y", std::to_string(-5 * version))}));
        return jsonOf(EN::object("", {EN::array("armature_data", {EN::object("", {EN::string("name", name),
                                                                                 EN::number("version", "0.5"),
                                                                                 EN::array("bone_data", bones)})})}));
    }
    void loadKnight()
    {
        studio::ArmatureDataManager::getInstance()->addArmatureFileInfo("studio/knight.ExportJson");
    }
    Ref* makeKnight() { return hold(studio::Armature::create("knight")); }
    std::string knightShown(Ref* made) const
    {
        const auto* armature = static_cast<studio::Armature*>(made);
        const studio::Bone* first = armature != nullptr ? armature->getBone("b1") : nullptr;
        const studio::BoneData* data = first != nullptr ? first->getBoneData() : nullptr;
        if (data == nullptr)
            return "none";
        return std::to_string(armature->getBoneDic().size()) + " bones, b1 at " + width(data->x) + "," +
               width(data->y);
    }
    std::string knightExpected(int version) const
    {
        return std::to_string(version + 1) + " bones, b1 at " + std::to_string(10 * version) + "," +
               std::to_string(-5 * version);
    }

    fs::path game;
    std::vector<std::string> fonts;
    extension::AssetsManager* manager = nullptr;
    std::vector<Ref*> held;
    std::map<Ref*, Animation3D*> animationOf;
};

using U = UpdatedFilesTest;
const UpdatedFilesTest::Kind kKinds[] = {
    {"Picture", &U::pictureFiles, &U::makeSprite, &U::spriteWidth, &U::pictureWidth},
    {"TrueTypeFont", &U::trueTypeFiles, &U::makeTrueTypeLabel, &U::labelWidth, &U::trueTypeWidth},
    {"BitmapFontAndPage", &U::bitmapFontFiles, &U::makeBitmapFontLabel, &U::labelAndPage,
     &U::bitmapFontShown},
    {"CharMapList", &U::charMapListFiles, &U::makeCharMapListLabel, &U::labelWidth, &U::twoCellsWidth},
    {"CharMapPicture", &U::charMapPictureFiles, &U::makeCharMapPictureLabel, &U::pageWidth,
     &U::charMapPageWidth},
    {"SpriteSheetReadAtLaunch", &U::sheetFiles, &U::makeFrameSprite, &U::frameSpriteShown,
     &U::frameShown, &U::loadSheet},
    {"ModelSkinAndAnimation", &U::modelFiles, &U::makeModel, &U::modelShown, &U::modelExpected},
    {"ObjModelAndMaterialLibrary", &U::objFiles, &U::makeObjModel, &U::objTexture, &U::objTextureWidth},
    {"Timeline", &U::timelineFiles, &U::makeAction, &U::duration, &U::timelineDuration},
    {"ArmatureExport", &U::armatureFiles, &U::makeArmatureData, &U::movements, &U::movementCount},
    {"ArmatureExportReadAtLaunch", &U::knightFiles, &U::makeKnight, &U::knightShown, &U::knightExpected,
     &U::loadKnight},
};

class EveryUpdatedFile : public UpdatedFilesTest, public ::testing::WithParamInterface<UpdatedFilesTest::Kind>
{
};

void PrintTo(const UpdatedFilesTest::Kind& kind, std::ostream* out)
{
    *out << kind.name;
}

TEST_P(EveryUpdatedFile, ObjectsMadeAfterEachUpdateShowItAndThoseMadeBeforeKeepTheirs)
{
    const Kind& kind = GetParam();
    install((this->*kind.files)(1));
    if (kind.atLaunch != nullptr)
        (this->*kind.atLaunch)();
    std::vector<Ref*> madeAfter;
    madeAfter.push_back((this->*kind.make)());
    ASSERT_EQ((this->*kind.shown)(madeAfter.back()), (this->*kind.expected)(1));
    // A game makes its next scene inside the success handler as often as after it returns.
    std::vector<Ref*> madeInside;
    _delegate.insideSuccess = [&] { madeInside.push_back((this->*kind.make)()); };
    for (int version = 2; version <= 3; ++version)
    {
        SCOPED_TRACE("version " + std::to_string(version));
        ASSERT_NO_FATAL_FAILURE(update(version, (this->*kind.files)(version)));
        ASSERT_EQ(madeInside.size(), static_cast<size_t>(version - 1));
        EXPECT_EQ((this->*kind.shown)(madeInside.back()), (this->*kind.expected)(version))
            << "made inside the handler";
        madeAfter.push_back((this->*kind.make)());
        for (int before = 1; before <= version; ++before)
            EXPECT_EQ((this->*kind.shown)(madeAfter[static_cast<size_t>(before - 1)]), (this->*kind.expected)(before))
                << "made after version " << before;
    }
}

INSTANTIATE_TEST_SUITE_P(UpdatedFiles, EveryUpdatedFile, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdatedFilesTest, AFrameTheUpdateRemovedCanNoLongerBeMade)
{
    const std::string size = "{8,4}";
    install({{"img/s.plist", plist(sheetOf(2,
                                           {{"kept", format2Frame("{{0,0}," + size + "}", false, size)},
                                            {"dropped", format2Frame("{{0,0}," + size + "}", false, size)}},
                                           "s.png"))},
             {"img/s.png", png(8, 4)}});
    loadSheet();
    Sprite* shown = static_cast<Sprite*>(hold(Sprite::createWithSpriteFrameName("dropped")));
    ASSERT_NE(shown, nullptr);
    update(2, sheetFiles(2));
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("dropped"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("dropped"), nullptr);
    EXPECT_EQ(spriteWidth(shown), "8") << "a sprite shown keeps its frame";
}

// A sheet read at launch whose first update brings one of its two files: the frame asked for by
// name follows either. The game's frame is 8 of its picture's 8 pixels; the update's list cuts 4,
// and the update's picture is 24 wide.
TEST_F(UpdatedFilesTest, ASheetFollowsEachOfItsFilesPutInFrontAlone)
{
    const auto list = [this](int frameWidth)
    {
        const std::string size = "{" + std::to_string(frameWidth) + ",4}";
        return PackageEntry{"img/s.plist",
                            plist(sheetOf(2, {{"s-frame", format2Frame("{{0,0}," + size + "}", false, size)}}, "s.png"))};
    };
    struct Case
    {
        const char* name;
        PackageEntry update;
        const char* shown;
    };
    const Case cases[] = {{"list alone", list(4), "4 on 8"}, {"picture alone", {"img/s.png", png(24, 4)}, "8 on 24"}};
    int version = 1;
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        std::error_code ignored;
        fs::remove_all(_storage, ignored);
        FileUtils::getInstance()->setSearchPaths({game.string() + "/"});
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        install({list(8), {"img/s.png", png(8, 4)}});
        loadSheet();
        ASSERT_EQ(frameSpriteShown(makeFrameSprite()), "8 on 8");
        ASSERT_NO_FATAL_FAILURE(update(++version, {each.update}));
        EXPECT_EQ(frameSpriteShown(makeFrameSprite()), each.shown);
    }
}

TEST_F(UpdatedFilesTest, AnArmatureTheUpdateRemovedCanNoLongerBeMade)
{
    install(knightFiles(1));
    loadKnight();
    Ref* shown = makeKnight();
    ASSERT_EQ(knightShown(shown), knightExpected(1));
    update(2, {{"studio/knight.ExportJson", knightExport("squire", 2)}});
    EXPECT_EQ(studio::Armature::create("knight"), nullptr);
    EXPECT_EQ(studio::ArmatureDataManager::getInstance()->getArmatureData("knight"), nullptr);
    EXPECT_NE(studio::Armature::create("squire"), nullptr);
    EXPECT_EQ(knightShown(shown), knightExpected(1)) << "an armature shown keeps its data";
}

// Unloaded by the name it was loaded by, after the update put a new file of that name in front.
TEST_F(UpdatedFilesTest, AnExportUnloadedAfterAnUpdateStaysUnloaded)
{
    install(knightFiles(1));
    loadKnight();
    update(2, knightFiles(2));
    studio::ArmatureDataManager::getInstance()->removeArmatureFileInfo("studio/knight.ExportJson");
    EXPECT_EQ(studio::Armature::create("knight"), nullptr);
    loadKnight();
    EXPECT_EQ(knightShown(makeKnight()), knightExpected(2));
}

TEST_F(UpdatedFilesTest, NoNewVersionAndAFailedUpdateChangeNothingMade)
{
    install(pictureFiles(1));
    update(2, pictureFiles(2));
    ASSERT_EQ(spriteWidth(makeSprite()), "16");
    // Written over by someone else: only an installed update lets the game see it.
    testing::writeBytes(fs::path(_storage) / "img/p.png", png(24, 4));
    runUpdate(manager);
    ASSERT_EQ(_delegate.errors, std::vector<int>{static_cast<int>(extension::AssetsManager::ErrorCode::NO_NEW_VERSION)});
    EXPECT_EQ(spriteWidth(makeSprite()), "16");

    serve("version 3", "not a zip package");
    runUpdate(manager);
    ASSERT_EQ(_delegate.errors, std::vector<int>{static_cast<int>(extension::AssetsManager::ErrorCode::UNCOMPRESS)});
    EXPECT_EQ(spriteWidth(makeSprite()), "16");
}

} // namespace
} // namespace tesmo::test
