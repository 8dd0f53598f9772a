// Render components read from scene files the tests write: sheet frames, tile maps, particles and
// armatures become nodes of their class that draw where their object stands.

#include "editor-support/studio/ComRender.h"

#include "editor-support/NodeBuildBound.h"
#include "editor-support/studio/ArmatureExports.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/SceneFixtures.h"
#include "editor-support/studio/SceneReadFiles.h"
#include "editor-support/studio/SceneReader.h"
#include "editor-support/studio/SerializeRecord.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "effects/ParticleBudget.h"
#include "effects/ParticleFixtures.h"
#include "effects/ParticleSystemQuad.h"
#include "effects/TMXLayer.h"
#include "effects/TMXTiledMap.h"
#include "effects/TileMapFixtures.h"
#include "platform/linux/PropertyList.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"
#include "support/FileOpenings.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Tests compare these with pixels read back from the drawn scene, so each has full alpha. Black is
// the value expected wherever nothing of the scene is drawn.
const Rgba kSceneRed{255, 0, 0, 255};
const Rgba kSceneGreen{0, 255, 0, 255};
const Rgba kSceneBlue{0, 0, 255, 255};
const Rgba kSceneBlack{0, 0, 0, 255};

// Picks both the file name and the writer in readObjectWith. Most tests loop over the two forms
// and hold both to the same expectations, so a change to one form of the reader that the other
// lacks shows up here.
enum class SceneForm
{
    Json,
    Binary,
};

// Adds to the armature fixture the steps these tests share: write a sheet or list into
// imageFolder, read a one-object scene back, and reach the node that its render component made.
class SceneRenderTest : public ArmatureSceneTest
{
protected:
    void TearDown() override
    {
        // The frame cache is a singleton and outlives the test. Frames such as "blue.png" left in
        // it could be found by a later test that uses the same names for another sheet.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        ArmatureSceneTest::TearDown();
    }

    void writePlistFile(const std::string& name, const ValueMap& dictionary)
    {
        // A failed ASSERT in a void helper returns from the helper only. The test is marked as
        // failed, but its body runs on with the file missing.
        ASSERT_TRUE(PropertyList::writeFile(dictionary, (imageFolder / name).string())) << name;
    }

    // A sheet "<name>.plist" over "<name>.png": 64 x 32, red on the left half, blue on the right,
    // with the frames "red.png" and "blue.png".
    void writeTwoColourSheet(const std::string& name)
    {
        Bytes rgba;
        // Pixels are appended row by row with x running fastest, four bytes each, which makes 64 *
        // 32 * 4 = 8192 bytes.
        for (int y = 0; y < 32; ++y)
        {
            for (int x = 0; x < 64; ++x)
            {
                const Rgba& colour = x < 32 ? kSceneRed : kSceneBlue;
                rgba.insert(rgba.end(), colour.begin(), colour.end());
            }
        }
        const Bytes png = rgbaPng(rgba, 64, 32);
        // The string is built from a pair of iterators because PNG data holds zero bytes, at which
        // a C string would end.
        writeText(name + ".png", std::string(png.begin(), png.end()));
        // The second frame starts at x = 32, exactly where the loop above changes from red to
        // blue, so each frame has a single colour.
        writePlistFile(name + ".plist", sheetOf(2, {{"red.png", format2Frame("{{0,0},{32,32}}")},
                                                    {"blue.png", format2Frame("{{32,0},{32,32}}")}}));
    }

    // A scene of one object at (200, 300) carrying the component, written in the form; returns the
    // first object of the scene read back, or null.
    Node* readObjectWith(SceneForm form, const std::string& jsonComponentText, CsbTreeNode csbComponentNode)
    {
        const std::string file = form == SceneForm::Json ? "scene.json" : "scene.csb";
        // The inner object carries the position and the component, the outer one is the scene
        // root. The extra fields begin with a comma because they are appended to fields that
        // jsonObject has already written.
        if (form == SceneForm::Json)
            writeText(file, jsonObject("", "", jsonObject(", \"x\": 200, \"y\": 300", jsonComponentText)));
        else
            writeCsb(file, csbScene({csbText("classname", "CCNode")},
                                    {csbGameObject({csbNumber("x", "200"), csbNumber("y", "300")},
                                                   {std::move(csbComponentNode)}, {})},
                                    {}));
        Node* scene = studio::SceneReader::getInstance()->createNodeWithSceneFile(file);
        if (scene == nullptr || scene->getChildrenCount() != 1)
            return nullptr;
        // The object stays a child of its scene, which is how the tests get the whole scene to
        // show: through getParent().
        return scene->getChildren().at(0);
    }

    // The node of the object's render component named "<className>-name".
    template<class NodeClass>
    static NodeClass* renderedBy(Node* object, const std::string& className)
    {
        // Components are looked up by name, so a component written by hand has to follow the
        // "<className>-name" pattern too. A component that is absent or of another class gives
        // null here.
        auto* render = dynamic_cast<studio::ComRender*>(object->getComponent(className + "-name"));
        // A render component without a node and one whose node is of another class both come out
        // as null, so one check in the test covers creation and type.
        return render != nullptr ? dynamic_cast<NodeClass*>(render->getNode()) : nullptr;
    }

    static Rgba pixelAt(const Vec2& point)
    {
        // The casts drop the fraction: a point at (200.7, 300.2) reads the pixel (200, 300).
        return HeadlessGL::readPixel(static_cast<int>(point.x), static_cast<int>(point.y));
    }
};

// Labels the SCOPED_TRACE of each turn, so that a failure inside a loop over the forms tells which
// form it happened in.
const char* sceneFormName(SceneForm form)
{
    return form == SceneForm::Json ? "JSON" : "binary";
}

TEST_F(SceneRenderTest, ASheetFrameShowsItsPartOfTheSheet)
{
    writeTwoColourSheet("sheet");
    for (const SceneForm form : {SceneForm::Json, SceneForm::Binary})
    {
        SCOPED_TRACE(sceneFormName(form));
        // Both turns name the same sheet. Without this the binary turn could find the frames the
        // JSON turn loaded and pass without loading the sheet itself.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        // No file "blue.png" is written, so the picture can only come from the frame of that name
        // in the sheet.
        const std::string json = R"({"classname": "CCSprite", "name": "CCSprite-name", "fileData": {"path": "blue.png",
                                     "plistFile": "sheet.plist", "resourceType": 1}})";
        // The same component as the JSON above. The empty "pad3" entry holds a place: with __type
        // at 0, classname at 1 and name at 2, it puts FileData at child 4.
        CsbTreeNode binary = CsbTreeNode::object(
            "Component", {csbText("__type", "component"), csbText("classname", "CCSprite"),
                          csbText("name", "CCSprite-name"), csbText("pad3", ""),
                          CsbTreeNode::object("FileData",
                                              {csbText("path", "blue.png"), csbText("plistFile", "sheet.plist"),
                                               csbNumber("resourceType", "1")},
                                              "fileData")});
        Node* object = readObjectWith(form, json, std::move(binary));
        ASSERT_NE(object, nullptr);
        auto* sprite = renderedBy<Sprite>(object, "CCSprite");
        ASSERT_NE(sprite, nullptr);
        // The red frame would give x = 0 and the whole sheet a width of 64, so the rectangle alone
        // tells the three apart.
        EXPECT_EQ(sprite->getTextureRect(), Rect(32.0f, 0.0f, 32.0f, 32.0f));
        show(object->getParent());
        EXPECT_EQ(HeadlessGL::readPixel(200, 300), kSceneBlue) << "the frame named by the path, not its neighbour";
        // A 32 wide sprite centred on x = 200 covers 184 to 216, which leaves 225 black. The whole
        // 64 wide sheet would cover 168 to 232 and colour this pixel.
        EXPECT_EQ(HeadlessGL::readPixel(225, 300), kSceneBlack);
    }
}

TEST_F(SceneRenderTest, ATileMapShowsItsLayerFromTheObjectsPosition)
{
    // The image is exactly one 32 x 32 tile, so the tileset holds a single tile, gid 1. A 0 in the
    // layer is an empty cell.
    writeImage("tiles.png", 32, 32, kSceneGreen);
    writeText("map.tmx", mapXml(tilesetXml(1, "tiles.png", 32, 32) +
                                    layerXml("ground", 2, 2, {1, 0, 1, 1}, LayerEncoding::Xml),
                                2, 2, 32, 32));
    for (const SceneForm form : {SceneForm::Json, SceneForm::Binary})
    {
        SCOPED_TRACE(sceneFormName(form));
        Node* object = readObjectWith(form, jsonComponent("CCTMXTiledMap", "map.tmx"),
                                      csbComponent("CCTMXTiledMap", "map.tmx", 4));
        ASSERT_NE(object, nullptr);
        auto* map = renderedBy<TMXTiledMap>(object, "CCTMXTiledMap");
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getMapSize(), Size(2.0f, 2.0f));
        ASSERT_NE(map->getLayer("ground"), nullptr);
        show(object->getParent());
        // Rows run from the top: the empty cell is the top right one.
        EXPECT_EQ(HeadlessGL::readPixel(216, 316), kSceneGreen);
        // The points are cell centres. With the map's lower left corner at (200, 300) and cells of
        // 32, they lie 16 and 48 from it: x is 216 or 248, y is 316 or 348.
        EXPECT_EQ(HeadlessGL::readPixel(248, 316), kSceneGreen);
        EXPECT_EQ(HeadlessGL::readPixel(216, 348), kSceneGreen);
        EXPECT_EQ(HeadlessGL::readPixel(248, 348), kSceneBlack);
        // Just below and left of the object. A map centred on the object would span 168 to 232 by
        // 268 to 332 and paint this pixel green.
        EXPECT_EQ(HeadlessGL::readPixel(190, 290), kSceneBlack);
    }
}

TEST_F(SceneRenderTest, AParticleSystemEmitsAtItsObjectWhateverItsFileSays)
{
    ValueMap list = stillList(100, 2.0f);
    list["startParticleSize"] = Value(32.0f);
    // If this source position were kept, the particles would come out at (200 + 160, 300 + 240) =
    // (360, 540), the pixel that the last check of the loop wants black.
    list["sourcePositionx"] = Value(160.0f);
    list["sourcePositiony"] = Value(240.0f);
    list["textureFileName"] = Value("spark.png");
    // No "spark.png" is written to the folder, so the green has to come from this embedded
    // picture.
    list["textureImageData"] = Value(embeddedPng(8, 8, kSceneGreen, true));
    writePlistFile("spark.plist", list);
    for (const SceneForm form : {SceneForm::Json, SceneForm::Binary})
    {
        SCOPED_TRACE(sceneFormName(form));
        Node* object = readObjectWith(form, jsonComponent("CCParticleSystemQuad", "spark.plist"),
                                      csbComponent("CCParticleSystemQuad", "spark.plist", 4));
        ASSERT_NE(object, nullptr);
        auto* particles = renderedBy<ParticleSystemQuad>(object, "CCParticleSystemQuad");
        ASSERT_NE(particles, nullptr);
        EXPECT_EQ(particles->getPosition(), Vec2::ZERO) << "the file's (160, 240) gives way";
        EXPECT_EQ(particles->getTotalParticles(), 100);
        show(object->getParent());
        // Particles come out over time, not all at once, so several frames go by before the count
        // and the pixels are looked at.
        for (int frame = 0; frame < 5; ++frame)
            pass();
        EXPECT_GT(particles->getParticleCount(), 0u);
        EXPECT_EQ(HeadlessGL::readPixel(200, 300), kSceneGreen);
        EXPECT_EQ(HeadlessGL::readPixel(360, 540), kSceneBlack);
    }
}

TEST_F(SceneRenderTest, ComponentsNamingOneSheetOrParticleListReadItOncePerScene)
{
    // A sheet that yields no frames, and a list, each named by many components.
    writeTwoColourSheet("broken");
    // Replaces the list that the helper has just written and leaves "broken.png" in place, so the
    // sheet fails because of its list and not for want of an image.
    writeText("broken.plist", "not a property list");
    writePlistFile("spark.plist", stillList(10, 2.0f));
    const std::string sheet = R"({"classname": "CCSprite", "name": "CCSprite-name", "fileData": {"path": "red.png",
                                  "plistFile": "broken.plist", "resourceType": 1}})";
    std::string objects;
    // Each object carries two components, one naming the sheet and one the list, so each file is
    // named eight times in the scene.
    for (int i = 0; i < 8; ++i)
        objects += (i > 0 ? "," : "") +
                   jsonObject("", sheet + "," + jsonComponent("CCParticleSystemQuad", "spark.plist"));
    writeText("named.json", jsonObject("", "", objects));
    // The counters are set up after the files are written, so that only openings made by the scene
    // reads are counted.
    FileOpenings sheetOpenings(imageFolder / "broken.plist");
    FileOpenings listOpenings(imageFolder / "spark.plist");
    for (int read = 0; read < 2; ++read)
    {
        ASSERT_NE(studio::SceneReader::getInstance()->createNodeWithSceneFile("named.json"), nullptr);
        // A sheet that failed is not read again until it changes, in this scene or the next.
        EXPECT_EQ(sheetOpenings.take(), read == 0 ? 1 : 0);
        // The count is 1 on both turns, so take() hands over the openings since the last call and
        // starts again from zero. Unlike the failed sheet, a good list is opened again for the
        // next scene.
        EXPECT_EQ(listOpenings.take(), 1);
    }
}

TEST_F(SceneRenderTest, ComponentsNamingOneArmatureExportReadItOncePerScene)
{
    writeText("hero.ExportJson", jsonOf(heroExport("hero", {"walk"}, "0.5", "1", {})));
    std::string objects;
    // Even objects name the file plainly and odd ones with "./" in front. Both spellings mean one
    // file and must share one read, which the count of openings at the end checks.
    for (int i = 0; i < 8; ++i)
        objects += (i > 0 ? "," : "") + jsonObject("", jsonComponent("CCArmature", i % 2 == 0 ? "hero.ExportJson"
                                                                                               : "./hero.ExportJson"));
    writeText("heroes.json", jsonObject("", "", objects));
    FileOpenings openings(imageFolder / "hero.ExportJson");
    Node* scene = studio::SceneReader::getInstance()->createNodeWithSceneFile("heroes.json");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 8);
    // All eight must still get an armature of their own: sharing the read must not leave the later
    // objects without a node.
    for (Node* object : scene->getChildren())
        EXPECT_NE(renderedBy<studio::Armature>(object, "CCArmature"), nullptr);
    EXPECT_EQ(openings.take(), 2) << "its armature's name, and its data";
}

TEST_F(SceneRenderTest, LayoutsShownByOneSceneReadBoundedlyManyBytes)
{
    // A layout of one widget and 1 MiB of text the reader skips, shown by 80 objects: 80 MiB
    // would be read and parsed for 80 widgets.
    const std::string layout = layoutOf(widgetOf("Layout", R"("name": "panel", "width": 8, "height": 8)"),
                                        R"( "pad": ")" + std::string(1 << 20, 'x') + R"(",)");
    writeText("heavy.json", layout);
    std::string objects;
    for (int i = 0; i < 80; ++i)
        objects += (i > 0 ? "," : "") + jsonObject("", jsonComponent("GUIComponent", "heavy.json"));
    writeText("layouts.json", jsonObject("", "", objects));
    // The second turn expects the same numbers as the first, so what one read uses up must not be
    // charged to the next.
    for (int read = 0; read < 2; ++read)
    {
        ::testing::internal::CaptureStdout();
        Node* scene = studio::SceneReader::getInstance()->createNodeWithSceneFile("layouts.json");
        // The capture ends before the first ASSERT, which could otherwise leave the test with
        // standard output still captured.
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(scene, nullptr);
        int shown = 0;
        for (Node* object : scene->getChildren())
            shown += renderedBy<Node>(object, "GUIComponent") != nullptr ? 1 : 0;
        // The layout is slightly longer than 1 MiB, so against the 67108864 bytes named in the log
        // the division gives 63, not 64. The other 17 objects stay in the scene without a node.
        EXPECT_EQ(static_cast<size_t>(shown), tesmo::kMaxNestedBytesOneReadReads / layout.size());
        const size_t first = logged.find("at most 67108864 bytes of the maps and layouts");
        ASSERT_NE(first, std::string::npos) << logged.substr(0, 300);
        // The search goes on one character past the first hit. Finding nothing more proves that
        // the refusals share a single log line.
        EXPECT_EQ(logged.find("at most 67108864 bytes", first + 1), std::string::npos);
    }
}

TEST_F(SceneRenderTest, TheTileMapsOfOneSceneHoldABoundedNumberOfCells)
{
    // A small file of a 256 x 256 layer with one tile, shown by 20 objects: 16 fit the bound.
    writeImage("tiles.png", 8, 8, kSceneGreen);
    // One layer has 256 * 256 = 65536 cells, and 1048576 / 65536 = 16. All but one of them are
    // empty, so the bound has to count cells and not tiles drawn.
    std::vector<uint32_t> gids(256 * 256, 0);
    gids[0] = 1;
    writeText("wide.tmx", mapXml(tilesetXml(1, "tiles.png") + layerXml("ground", 256, 256, gids), 256, 256));
    std::string objects;
    for (int i = 0; i < 20; ++i)
        objects += (i > 0 ? "," : "") + jsonObject("", jsonComponent("CCTMXTiledMap", "wide.tmx"));
    writeText("maps.json", jsonObject("", "", objects));
    for (int read = 0; read < 2; ++read)
    {
        ::testing::internal::CaptureStdout();
        Node* scene = studio::SceneReader::getInstance()->createNodeWithSceneFile("maps.json");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(scene, nullptr);
        size_t shown = 0;
        for (Node* object : scene->getChildren())
            shown += renderedBy<TMXTiledMap>(object, "CCTMXTiledMap") != nullptr ? 1 : 0;
        EXPECT_EQ(shown, 16u);
        const size_t first = logged.find("hold at most 1048576 cells");
        ASSERT_NE(first, std::string::npos) << logged.substr(0, 300);
        // Four maps are left out in each read, yet the bound is reported once for the whole scene.
        EXPECT_EQ(logged.find("hold at most", first + 1), std::string::npos);
    }
}

TEST_F(SceneRenderTest, TheParticleSystemsOfOneSceneHoldABoundedNumberOfParticles)
{
    // Systems of the largest size: those within the bound are built, the rest left out, logged
    // once; the next read starts afresh.
    writePlistFile("big.plist", stillList(ParticleSystem::kMaxParticles, 2.0f));
    // Whole division gives the number of full-size systems that fit. The scene asks for two more
    // than that, so a message repeated for each refused system would be noticed.
    const int fitting = ParticleBudget::kMaxParticlesPerRead / ParticleSystem::kMaxParticles;
    std::string objects;
    for (int i = 0; i < fitting + 2; ++i)
        objects += (i > 0 ? "," : "") + jsonObject("", jsonComponent("CCParticleSystemQuad", "big.plist"));
    writeText("many.json", jsonObject("", "", objects));
    for (int read = 0; read < 2; ++read)
    {
        ::testing::internal::CaptureStdout();
        Node* scene = studio::SceneReader::getInstance()->createNodeWithSceneFile("many.json");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(scene, nullptr);
        int built = 0;
        for (Node* object : scene->getChildren())
            built += renderedBy<ParticleSystemQuad>(object, "CCParticleSystemQuad") != nullptr ? 1 : 0;
        EXPECT_EQ(built, fitting);
        // The text searched for is short, so any second line of the read that contains "at most"
        // fails the check below as well.
        const size_t first = logged.find("at most");
        ASSERT_NE(first, std::string::npos) << logged;
        EXPECT_EQ(logged.find("at most", first + 1), std::string::npos) << logged;
    }
}

TEST_F(SceneRenderTest, AnArmaturePlaysItsChosenMovementWhereItsObjectStands)
{
    // The bones show "body.png" and "arm.png", both green, from the sheet the export lists.
    writeImage("hero-sheet.png", 64, 64, kSceneGreen);
    // Both frames cover the whole green sheet, so the pixel check does not depend on which of the
    // two pictures lies over the centre.
    writePlistFile("hero-sheet.plist", sheetOf(2, {{"body.png", format2Frame("{{0,0},{64,64}}")},
                                                   {"arm.png", format2Frame("{{0,0},{64,64}}")}}));
    // The two exports give their armatures different names, so the getName() check in the loop
    // shows that the armature came from the file of its own case.
    writeText("hero.ExportJson", jsonOf(heroExport("hero", {"walk", "run"}, "0.5", "1", {"hero-sheet.png"})));
    writeCsb("hero-binary.csb", csbOf(heroExport("heroBinary", {"walk", "run"}, "0.5", "1", {"hero-sheet.png"}),
                                      false));
    struct Case
    {
        SceneForm form;
        const char* file;
        const char* armature;
    };
    for (const Case& c : {Case{SceneForm::Json, "hero.ExportJson", "hero"},
                          Case{SceneForm::Binary, "hero-binary.csb", "heroBinary"}})
    {
        SCOPED_TRACE(c.file);
        // The binary form keeps the movement at child 6.
        Node* object = readObjectWith(c.form, jsonComponent("CCArmature", c.file, 0, R"(, "selectedactionname": "run")"),
                                      csbComponent("CCArmature", c.file, 4,
                                                   {csbText("pad5", ""), csbText("selectedactionname", "run")}));
        ASSERT_NE(object, nullptr);
        auto* armature = renderedBy<studio::Armature>(object, "CCArmature");
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(armature->getName(), c.armature);
        // "run" is the second movement in both exports. An armature that merely started the first
        // one would report "walk".
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "run");
        show(object->getParent());
        EXPECT_TRUE(armature->getAnimation()->isPlaying());
        const Rect box = armature->getBoundingBox();
        // Guards the steps below: an empty box has no meaningful centre to read a pixel at.
        ASSERT_GT(box.size.width, 0.0f);
        // The box is in the coordinates of the armature's parent, which is the object, so it is
        // the object that converts the centre to world space.
        const Vec2 centre = object->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
        // The bones' poses and picture sizes shift the centre of the box away from the object's
        // own position, hence the tolerance of 40.
        EXPECT_NEAR(centre.x, 200.0f, 40.0f) << "drawn where its object stands";
        EXPECT_NEAR(centre.y, 300.0f, 40.0f);
        EXPECT_EQ(pixelAt(centre), kSceneGreen);
        // A point far from the armature, which shows that the green above is not simply the whole
        // screen.
        EXPECT_EQ(HeadlessGL::readPixel(20, 20), kSceneBlack);
    }
}

TEST_F(SceneRenderTest, AnArmaturesParticleDisplayShowsTheListItsExportNamesBesideIt)
{
    // The scene finds the export by its full path; the export names its list relative to itself.
    // A list the export spells absolute (though it lies inside) or climbing out stays unshown.
    // 50 particles a second: some are out within five frames.
    ValueMap list = stillList(100, 2.0f);
    list["startParticleSize"] = Value(32.0f);
    list["textureFileName"] = Value("fx.png");
    list["textureImageData"] = Value(embeddedPng(8, 8, kSceneGreen, true));
    writePlistFile("fx.plist", list);
    // A real, readable list is put at the place the climbing path leads to. The display can then
    // stay empty only because the path is refused, not because the file is missing.
    std::filesystem::create_directories(outsideFolder());
    ASSERT_TRUE(PropertyList::writeFile(list, (outsideFolder() / "fx.plist").string()));
    // This names the same file as the plain "fx.plist" of the first two cases, so only the
    // spelling makes the difference.
    const std::string absolute = (imageFolder / "fx.plist").string();
    const std::string climbing = "../" + outsideName() + "/fx.plist";
    struct Case
    {
        SceneForm form;
        std::string plist;
        bool shown;
    };
    // Each of the three spellings is tried in both forms, and only the name relative to the export
    // is expected to show.
    const Case cases[] = {{SceneForm::Json, "fx.plist", true},  {SceneForm::Binary, "fx.plist", true},
                          {SceneForm::Json, absolute, false},    {SceneForm::Binary, absolute, false},
                          {SceneForm::Json, climbing, false},    {SceneForm::Binary, climbing, false}};
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(sceneFormName(c.form)) + " " + c.plist);
        // Each case gets a name of its own, "fx0" to "fx5", for its file and its armature. Data
        // loaded for an earlier case can therefore not stand in for a later one.
        const std::string name = "fx" + std::to_string(number++);
        // A single bone at the origin, unscaled, whose one display carries the path under test.
        const ExportNode bone = EN::object(
            "", {EN::number("x", "0"), EN::number("y", "0"), EN::number("z", "0"), EN::number("kX", "0"),
                 EN::number("kY", "0"), EN::number("cX", "1"), EN::number("cY", "1"), EN::string("name", "b"),
                 EN::string("parent", ""),
                 EN::array("display_data", {EN::object("", {EN::string("name", ""), EN::number("displayType", "2"),
                                                            EN::string("plist", c.plist)})})});
        // Its first pose shows display 0 on the bone.
        const ExportNode track = EN::object("", {EN::string("name", "b"), EN::number("dl", "0"),
                                                 EN::array("frame_data", {exportFrame(0, "0"), exportFrame(10, "0")})});
        const ExportNode movement =
            EN::object("", {EN::string("name", "idle"), EN::number("dr", "10"), EN::number("to", "2"),
                            EN::number("drTW", "10"), EN::flag("lp", true), EN::number("twE", "0"),
                            EN::number("sc", "1"), EN::array("mov_bone_data", {track})});
        // The armature and its animation are listed apart and carry the same name, so the movement
        // belongs to this armature.
        const ExportNode exported = EN::object(
            "", {EN::number("content_scale", "1"),
                 EN::array("armature_data", {EN::object("", {EN::string("__type", "ArmatureData"),
                                                            EN::number("version", "0.5"), EN::string("name", name),
                                                            EN::array("bone_data", {bone})})}),
                 EN::array("animation_data",
                           {EN::object("", {EN::string("name", name), EN::array("mov_data", {movement})})})});
        // The writers return the path of the file they wrote, and that path goes into the
        // component instead of the bare name.
        const std::string file = c.form == SceneForm::Json ? writeText(name + ".ExportJson", jsonOf(exported))
                                                           : writeCsb(name + ".csb", csbOf(exported, false));
        ::testing::internal::CaptureStdout();
        Node* object = readObjectWith(c.form, jsonComponent("CCArmature", file), csbComponent("CCArmature", file, 4));
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(object, nullptr);
        auto* armature = renderedBy<studio::Armature>(object, "CCArmature");
        ASSERT_NE(armature, nullptr);
        ASSERT_NE(armature->getBone("b"), nullptr);
        const auto& displays = armature->getBone("b")->getDisplayManager()->getDecorativeDisplayList();
        // The display entry is there even when its list is refused. What is missing then is the
        // node inside it, so the cast below gives null.
        ASSERT_EQ(displays.size(), 1u);
        auto* particles = dynamic_cast<ParticleSystemQuad*>(displays.at(0)->getDisplay());
        // The message quotes the path just as the export spells it, so the search ties the refusal
        // to this very list.
        const size_t refusal = logged.find("DisplayFactory: \"" + c.plist + "\" ");
        if (!c.shown)
        {
            EXPECT_EQ(particles, nullptr);
            ASSERT_NE(refusal, std::string::npos) << logged;
            EXPECT_EQ(logged.find("DisplayFactory", refusal + 1), std::string::npos) << "one line: " << logged;
            // A refused display has no particles, so the checks of texture and drawing below do
            // not apply.
            continue;
        }
        ASSERT_NE(particles, nullptr) << logged;
        EXPECT_EQ(refusal, std::string::npos) << logged;
        EXPECT_EQ(armature->getBone("b")->getDisplayRenderNode(), particles) << "shown by the first pose";
        ASSERT_NE(particles->getTexture(), nullptr);
        // 8 is the width of the embedded picture, so the texture was made from the data inside the
        // list.
        EXPECT_EQ(particles->getTexture()->getPixelsWide(), 8);
        show(object->getParent());
        for (int frame = 0; frame < 5; ++frame)
            pass();
        EXPECT_GT(particles->getParticleCount(), 0u);
        // The first pose stands the bone at (0, 2): a 32 wide square about (200, 302).
        EXPECT_EQ(HeadlessGL::readPixel(200, 300), kSceneGreen);
        // The square reaches from 184 to 216 across and from 286 to 318 upwards, so this point
        // lies outside it.
        EXPECT_EQ(HeadlessGL::readPixel(240, 340), kSceneBlack);
    }
}

TEST_F(SceneRenderTest, AnArmatureExportThatDoesNotReadLeavesNoNodeAndALogLine)
{
    // The exports fail at different stages: this text breaks off inside an array, the next one is
    // valid JSON but gives its armature no name.
    writeText("broken.ExportJson", "{\"armature_data\": [");
    writeText("nameless.ExportJson", "{\"armature_data\": [{\"bone_data\": []}]}");
    writeText("garbage.csb", "1.0.0.0 and nothing a document holds");
    // A well-formed binary document whose list of armatures is empty, so reading succeeds and only
    // the search for a name fails.
    writeCsb("nameless.csb", csbOf(EN::object("", {EN::array("armature_data", {})}), false));
    struct Case
    {
        const char* file;
        const char* logged;
    };
    // "missing.ExportJson" is never written. Each case looks for its own fragment of the log, so
    // failing for the wrong reason does not pass.
    for (const Case& c : {Case{"missing.ExportJson", "is not found"},
                          Case{"broken.ExportJson", "read json file["},
                          Case{"nameless.ExportJson", "names no armature"},
                          Case{"garbage.csb", "cannot be read"},
                          Case{"nameless.csb", "names no armature"}})
    {
        SCOPED_TRACE(c.file);
        // The .csb files are named by a JSON component as well: the form of the component does not
        // have to match that of the export.
        auto document = parsedJson(jsonComponent("CCArmature", c.file));
        // The record holds a plain pointer into the parsed document, so the document must live
        // until serialize() has returned.
        studio::SerializeRecord record{document.get(), nullptr, nullptr};
        studio::ComRender* render = studio::ComRender::create();
        ::testing::internal::CaptureStdout();
        // The component is called directly, without a scene around it, because its return value is
        // part of what is checked.
        const bool read = render->serialize(&record);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(read);
        EXPECT_EQ(render->getNode(), nullptr);
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
}

} // namespace
} // namespace tesmo::test
