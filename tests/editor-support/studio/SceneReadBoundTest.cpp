// One scene read counts every node its objects show before making it: sprites, particle systems,
// tile maps (from their map and layer elements), layouts and armatures (the armatures shown on
// their bones included) all draw on the read's node bound, and maps on its cell bound.

#include "core/Director.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/LayoutFixtures.h"
#include "editor-support/studio/SceneFixtures.h"
#include "editor-support/studio/SceneReadFiles.h"
#include "editor-support/studio/SceneReader.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "effects/ParticleBudget.h"
#include "effects/ParticleFixtures.h"
#include "effects/ParticleSystemQuad.h"
#include "effects/TMXTiledMap.h"
#include "effects/TileMapFixtures.h"
#include "platform/linux/PropertyList.h"
#include "renderer/TextureCache.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

constexpr size_t kBound = DocumentReadCount::kMaxNodes;

// The bones and displays of an armature and of those shown on its bones, without recursion.
size_t armatureParts(studio::Armature* armature)
{
    size_t parts = 0;
    std::vector<studio::Armature*> pending{armature};
    while (!pending.empty())
    {
        studio::Armature* next = pending.back();
        pending.pop_back();
        for (const auto& entry : next->getBoneDic())
        {
            ++parts;
            for (studio::DecorativeDisplay* display : entry.second->getDisplayManager()->getDecorativeDisplayList())
            {
                ++parts;
                if (auto* shown = dynamic_cast<studio::Armature*>(display->getDisplay()))
                    pending.push_back(shown);
            }
        }
    }
    return parts;
}

// The nodes a render component's node stands for, as the read counts them.
size_t nodesShown(Node* shown)
{
    if (shown == nullptr)
        return 0;
    if (auto* armature = dynamic_cast<studio::Armature*>(shown))
        return 1 + armatureParts(armature);
    if (dynamic_cast<TMXTiledMap*>(shown) != nullptr)
        return 1 + shown->getChildrenCount();
    if (dynamic_cast<ui::Widget*>(shown) != nullptr)
        return widgetsIn(shown);
    return 1;
}

struct ShownKind
{
    const char* className;
    const char* file;
    // The nodes it makes whole, worked out from the files below.
    size_t nodes;
    // What is left of it when the read has one node fewer than that for it: parts made one at a
    // time are cut, what is counted whole is refused.
    size_t nodesOneShort;
};

class SceneReadBoundTest : public ArmatureSceneTest
{
protected:
    void writeShownFiles()
    {
        writeImage("dot.png", 2, 2);
        ASSERT_TRUE(PropertyList::writeFile(stillList(4, 2.0f), (imageFolder / "four.plist").string()));
        // Two layers of one tile each: the map and its layers are 3 nodes.
        writeImage("tiles.png", 8, 8);
        writeText("two.tmx", mapXml(tilesetXml(1, "tiles.png") + layerXml("a", 3, 2, {1}, LayerEncoding::Csv) +
                                        layerXml("b", 2, 5, {1}, LayerEncoding::Csv),
                                    3, 5));
        // A panel holding two: 3 widgets.
        writeText("three.json", layoutOf(widgetOf("Panel", R"("width": 8, "height": 8)",
                                                  widgetOf("Panel", R"("width": 4, "height": 4)") + "," +
                                                      widgetOf("Panel", R"("width": 2, "height": 2)"))));
        // "outer" of 2 bones, each showing "inner" of 3 bones: the armature, 2 bones, 2 displays
        // and 2 × 3 bones shown, 11 nodes.
        const std::string shown = R"({"name": "inner", "displayType": 1})";
        writeText("nested.ExportJson",
                  R"({"armature_data": [{"name": "outer", "bone_data": [{"name": "o0", "display_data": [)" + shown +
                      R"(]}, {"name": "o1", "display_data": [)" + shown +
                      R"(]}]}, {"name": "inner", "bone_data": [{"name": "i0"}, {"name": "i1"}, {"name": "i2"}]}]})");
    }

    // A scene of the root, `plain` objects showing nothing, then one object showing the file.
    std::string writeSceneEndingWith(const ShownKind& kind, size_t plain)
    {
        std::string objects;
        objects.reserve(plain * 64);
        for (size_t i = 0; i < plain; ++i)
            objects += jsonObject("") + ",";
        objects += jsonObject("", jsonComponent(kind.className, kind.file));
        return writeText("bounded.json", jsonObject("", "", objects));
    }

    static Node* shownByLast(Node* scene, const char* className)
    {
        Node* last = scene->getChildren().back();
        auto* render = dynamic_cast<studio::ComRender*>(last->getComponent(std::string(className) + "-name"));
        return render != nullptr ? render->getNode() : nullptr;
    }
};

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(SceneReadBoundTest, EveryKindAnObjectShowsCountsBeforeItIsMade)
{
    writeShownFiles();
    const ShownKind kinds[] = {
        {"CCSprite", "dot.png", 1, 0},
        {"CCParticleSystemQuad", "four.plist", 1, 0},
        {"CCTMXTiledMap", "two.tmx", 3, 0},
        {"GUIComponent", "three.json", 3, 2},
        {"CCArmature", "nested.ExportJson", 11, 10},
    };
    for (const ShownKind& kind : kinds)
    {
        SCOPED_TRACE(kind.className);
        // The root and the last object take 2 nodes: with the rest plain, the shown file's nodes
        // end the read exactly at the bound, then one past it.
        const size_t plainAtBound = kBound - 2 - kind.nodes;
        for (size_t plain : {plainAtBound, plainAtBound + 1})
        {
            SCOPED_TRACE(plain - plainAtBound);
            const std::string scene = writeSceneEndingWith(kind, plain);
            ::testing::internal::CaptureStdout();
            Node* root = studio::SceneReader::getInstance()->createNodeWithSceneFile(scene);
            const std::string logged = ::testing::internal::GetCapturedStdout();
            ASSERT_NE(root, nullptr);
            ASSERT_EQ(root->getChildrenCount(), static_cast<ssize_t>(plain + 1));
            const bool atBound = plain == plainAtBound;
            EXPECT_EQ(nodesShown(shownByLast(root, kind.className)), atBound ? kind.nodes : kind.nodesOneShort);
            // A kind counted whole leaves the nodes it would have taken uncounted.
            const size_t refusedWhole = kind.nodesOneShort == 0 ? kind.nodes - 1 : 0;
            EXPECT_EQ(DocumentReadCount::counted(), atBound ? kBound : kBound - refusedWhole);
            EXPECT_EQ(occurrences(logged, "one read builds at most 65536 nodes"), atBound ? 0u : 1u)
                << logged.substr(0, 300);
        }
    }
}

TEST_F(SceneReadBoundTest, AMapPastTheCellBoundIsRefusedFromItsElementsBeforeItIsBuilt)
{
    // 1023 × 1025 = 1,048,575 cells in a file of a few hundred bytes (data shorter than the layer
    // leave the rest empty); then 1 more cell fits the read's 1,048,576, 2 more do not.
    ASSERT_EQ(studio::SceneReadFiles::kMaxMapCells, 1048576u);
    writeImage("big.png", 8, 8);
    writeImage("one.png", 8, 8);
    writeImage("two.png", 8, 8);
    writeText("big.tmx", mapXml(tilesetXml(1, "big.png") + layerXml("a", 1023, 1025, {1}, LayerEncoding::Csv), 1023,
                                1025));
    writeText("one.tmx", mapXml(tilesetXml(1, "one.png") + layerXml("a", 1, 1, {1}, LayerEncoding::Csv), 1, 1));
    writeText("two.tmx", mapXml(tilesetXml(1, "two.png") + layerXml("a", 1, 2, {1}, LayerEncoding::Csv), 1, 2));
    struct Case
    {
        const char* second;
        const char* image;
        bool shown;
    };
    for (const Case& c : {Case{"one.tmx", "one.png", true}, Case{"two.tmx", "two.png", false}})
    {
        SCOPED_TRACE(c.second);
        Director::getInstance()->getTextureCache()->removeAllTextures();
        writeText("maps.json", jsonObject("", "",
                                          jsonObject("", jsonComponent("CCTMXTiledMap", "big.tmx")) + "," +
                                              jsonObject("", jsonComponent("CCTMXTiledMap", c.second))));
        ::testing::internal::CaptureStdout();
        Node* root = studio::SceneReader::getInstance()->createNodeWithSceneFile("maps.json");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getChildrenCount(), 2);
        EXPECT_NE(shownByLast(root, "CCTMXTiledMap") == nullptr, c.shown);
        EXPECT_NE(root->getChildren().front()->getComponent("CCTMXTiledMap-name"), nullptr);
        // A map that is built loads its tileset's image; one refused from its elements never does.
        const std::string image = FileUtils::getInstance()->fullPathForFilename(c.image);
        EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey(image) != nullptr, c.shown);
        EXPECT_EQ(occurrences(logged, "hold at most 1048576 cells"), c.shown ? 0u : 1u) << logged.substr(0, 300);
    }
}

TEST_F(SceneReadBoundTest, ParticleSystemsPastTheReadsBudgetAreRefusedBeforeTheyAreMade)
{
    // Lists asking for 20,000 particles make systems of 16,384, each saying so once as it is made:
    // 16 fill the read's 262,144; the 17th is refused unmade.
    ASSERT_EQ(ParticleBudget::kMaxParticlesPerRead, 16 * ParticleSystem::kMaxParticles);
    ASSERT_TRUE(PropertyList::writeFile(stillList(20000, 2.0f), (imageFolder / "huge.plist").string()));
    std::string objects;
    for (int i = 0; i < 17; ++i)
        objects += (i > 0 ? "," : "") + jsonObject("", jsonComponent("CCParticleSystemQuad", "huge.plist"));
    writeText("sparks.json", jsonObject("", "", objects));
    ::testing::internal::CaptureStdout();
    Node* root = studio::SceneReader::getInstance()->createNodeWithSceneFile("sparks.json");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(root, nullptr);
    size_t systems = 0;
    for (Node* object : root->getChildren())
    {
        auto* render = dynamic_cast<studio::ComRender*>(object->getComponent("CCParticleSystemQuad-name"));
        systems += render != nullptr && dynamic_cast<ParticleSystemQuad*>(render->getNode()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(systems, 16u);
    EXPECT_EQ(occurrences(logged, "20000 particles is outside"), 16u) << logged.substr(0, 400);
    EXPECT_EQ(occurrences(logged, "SceneReader: the particle systems of one read"), 1u) << logged.substr(0, 400);
}

} // namespace
} // namespace tesmo::test
