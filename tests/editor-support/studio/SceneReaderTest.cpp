/*
 * Writes small scene files into the fixture's resource folder, reads them through the shared
 * SceneReader and checks the node trees, components and log text that come back. One scene is
 * built in both JSON and binary form, and describeTree flattens a read tree to a string so that
 * both can be held against a single expected text. The reader keeps its target, attach mode and
 * current scene between calls, so the order of reads and look-ups within a test matters, and the
 * fixture destroys the reader after each test.
 */
#include "editor-support/studio/SceneReader.h"

#include "core/AutoreleasePool.h"
#include "core/Component.h"
#include "core/PoolManager.h"
#include "editor-support/studio/ComAttribute.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/SceneFixtures.h"
#include "sprites-text-menus/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using N = CsbTreeNode;

// Position, tag, visibility, order, scale, rotation and component names of a tree, pre-order.
std::string describeTree(Node* node)
{
    // Positions are cut to whole numbers, so a fraction would not show in the text. Scale and
    // rotation go through std::to_string, which prints six decimals: a scale of 2 becomes
    // "2.000000".
    std::string text = "(" + std::to_string(node->getTag()) + " " + std::to_string(static_cast<int>(node->getPositionX())) +
                       "," + std::to_string(static_cast<int>(node->getPositionY())) + (node->isVisible() ? " v" : " h") +
                       " z" + std::to_string(node->getLocalZOrder()) + " s" + std::to_string(node->getScaleX()) + "," +
                       std::to_string(node->getScaleY()) + " r" + std::to_string(node->getRotation());
    // Looks components up by name in a fixed order, so the text doesn't depend on the order they
    // were added in. The controller is sought as "CCComController" although the scene files name
    // it "CCComController-name": it is found under its class name.
    for (const char* name : {"CCComAttribute-name", "CCComController", "CCSprite-name"})
    {
        if (node->getComponent(name) != nullptr)
            text += std::string(" [") + name + "]";
    }
    // Children come in the order the node holds them, not sorted by z: in the expected text the
    // object with tag 2 and z 3 stands before the one with tag 3 and z 0.
    for (Node* child : node->getChildren())
        text += " " + describeTree(child);
    return text + ")";
}

// One scene in both forms: a root with a controller, two objects, the first with a child.
std::string sceneJson()
{
    const std::string controller = "{\"classname\": \"CCComController\", \"name\": \"CCComController-name\"}";
    // jsonObject puts the members straight after the class name, so each non-empty members string
    // must begin with a comma. Any change here has to be made in sceneCsb too, or the two forms
    // stop giving equal trees.
    return jsonObject(", \"objecttag\": 1, \"x\": 5", controller,
                      jsonObject(", \"objecttag\": 2, \"x\": 10, \"y\": 20, \"zorder\": 3, \"visible\": 0", controller,
                                 jsonObject(", \"objecttag\": 4, \"scalex\": 2, \"rotation\": 30")) +
                          "," + jsonObject(", \"objecttag\": 3"));
}

N csbController()
{
    // Keeps the order csbComponent uses, type, class name, then name, but ends there, since a
    // controller has no file data.
    return N::object("Component", {csbText("__type", "component"), csbText("classname", "CCComController"),
                                   csbText("name", "CCComController-name")});
}

N sceneCsb()
{
    // The root's properties start with the class name at child 0, while csbGameObject puts
    // "__type" before it, so "objecttag" is child 1 here and child 2 in an object. The padding
    // depends on these counts: three root properties are filled up with pad3 to pad10, which puts
    // the objects at 11.
    return csbScene({csbText("classname", "CCNode"), csbNumber("objecttag", "1"), csbNumber("x", "5")},
                    {csbGameObject({csbNumber("objecttag", "2"), csbNumber("x", "10"), csbNumber("y", "20"),
                                    csbNumber("zorder", "3"), csbNumber("visible", "0")},
                                   {csbController()},
                                   {csbGameObject({csbNumber("objecttag", "4"), csbNumber("scalex", "2"),
                                                   csbNumber("rotation", "30")},
                                                  {}, {})}),
                     csbGameObject({csbNumber("objecttag", "3")}, {}, {})},
                    {csbController()});
}

class SceneReaderTest : public SceneTest
{
protected:
    void TearDown() override
    {
        // TearDown runs even when an ASSERT has left the test early, so a target or attach mode
        // set by one test can't reach the next.
        studio::SceneReader::destroyInstance();
        SceneTest::TearDown();
    }

    static studio::SceneReader* reader() { return studio::SceneReader::getInstance(); }
};

TEST_F(SceneReaderTest, FormatsByExtensionAndEqualTrees)
{
    // Properties a scene leaves out show their defaults: the root gives x but no y and reads
    // "5,0", and the object with tag 3 gives only its tag and still reads visible with scale 1.
    const std::string expected = "(1 5,0 v z0 s1.000000,1.000000 r0.000000 [CCComController]"
                                 " (2 10,20 h z3 s1.000000,1.000000 r0.000000 [CCComController]"
                                 " (4 0,0 v z0 s2.000000,1.000000 r30.000000))"
                                 " (3 0,0 v z0 s1.000000,1.000000 r0.000000))";
    writeText("scene.json", sceneJson());
    writeText("upper.JSON", sceneJson());
    writeCsb("scene.csb", sceneCsb());
    // The same valid JSON as scene.json, so the extension alone is what gets it refused.
    writeText("scene.txt", sceneJson());
    writeText("empty.json", "");
    // The value begins at byte 14 with an "n", as null would; the mismatch comes at the "o" after
    // it, hence byte 15 in the expected message.
    writeText("garbage.json", "{\"classname\": nope}");
    // Balanced brackets make this well-formed JSON, so it can fail for its depth alone: 300 levels
    // against a limit of 256.
    writeText("deep.json", std::string(300, '[') + std::string(300, ']'));
    struct Case
    {
        const char* file;
        bool read;
        // What the one log line of a file that is not read says.
        const char* logged;
    };
    for (const Case& c :
         {Case{"scene.json", true, ""}, Case{"upper.JSON", true, ""}, Case{"scene.csb", true, ""},
          Case{"scene.txt", false, "read file [scene.txt] error!"},
          Case{"missing.json", false, "the file \"missing.json\" is missing"},
          Case{"empty.json", false, "/empty.json\" cannot be read as JSON: The document is empty. (byte 0)"},
          Case{"garbage.json", false, "/garbage.json\" cannot be read as JSON: Invalid value. (byte 15)"},
          Case{"deep.json", false, "/deep.json\" cannot be read as JSON: nested deeper than 256 levels"},
          Case{"missing.csb", false, ""}})
    {
        SCOPED_TRACE(c.file);
        ::testing::internal::CaptureStdout();
        Node* node = reader()->createNodeWithSceneFile(c.file);
        // The capture ends before the first ASSERT, which would otherwise return from the test
        // with stdout still redirected.
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(node != nullptr, c.read);
        if (node != nullptr)
        {
            EXPECT_EQ(describeTree(node), expected) << "JSON and binary give equal trees";
        }
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
}

TEST_F(SceneReaderTest, DefaultsAttachModesAndLookUpByTag)
{
    writeImage("hero.png", 8, 8);
    const std::string sprite = jsonComponent("CCSprite", "hero.png");
    const std::string attribute = "{\"classname\": \"CCComAttribute\", \"name\": \"CCComAttribute-name\"}";
    // Two objects share tag 8, one nested under the object tagged 7 and one its sibling, so that
    // the look-up has to choose between them. The third entry's class is not a game object's,
    // which leaves the root two children.
    writeText("attach.json",
              jsonObject("", "", jsonObject(", \"objecttag\": 7", sprite + "," +
                                                                      "{\"classname\": \"CCComController\", \"name\": "
                                                                      "\"CCComController-name\"}",
                                            jsonObject(", \"objecttag\": 8")) +
                                     "," + jsonObject(", \"objecttag\": 8") + "," +
                                     "{\"classname\": \"CCSprite\"}"));
    (void)attribute;

    Node* plain = reader()->createNodeWithSceneFile("attach.json");
    ASSERT_NE(plain, nullptr);
    Node* object = plain->getChildren().at(0);
    EXPECT_EQ(plain->getTag(), -1) << "no objecttag";
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FLOAT_EQ(plain->getScaleX(), 1.0f);
    EXPECT_EQ(dynamic_cast<Sprite*>(object), nullptr) << "mode 0: an empty node";
    EXPECT_NE(object->getComponent("CCSprite-name"), nullptr) << "carrying the render component too";
    EXPECT_EQ(plain->getChildrenCount(), 2) << "an object of another class is skipped";
    EXPECT_EQ(reader()->getNodeByTag(8), object->getChildByTag(8)) << "a child's subtree before the next sibling";
    EXPECT_NE(object->getChildByTag(8), plain->getChildren().at(1));
    EXPECT_EQ(reader()->getAttachComponentType(), studio::SceneReader::AttachComponentType::EMPTY_NODE);

    Node* attached =
        reader()->createNodeWithSceneFile("attach.json", studio::SceneReader::AttachComponentType::RENDER_NODE);
    ASSERT_NE(attached, nullptr);
    auto* spriteObject = dynamic_cast<Sprite*>(attached->getChildren().at(0));
    ASSERT_NE(spriteObject, nullptr) << "mode 1: the sprite is the object";
    EXPECT_EQ(spriteObject->getTag(), 7);
    EXPECT_NE(spriteObject->getComponent("CCComController"), nullptr);
    // The sprite itself took the object's place, so no render component is added to carry it,
    // while the other component is attached to the sprite.
    EXPECT_EQ(spriteObject->getComponent("CCSprite-name"), nullptr);
    EXPECT_EQ(reader()->getAttachComponentType(), studio::SceneReader::AttachComponentType::RENDER_NODE);

    // The reader holds its scene weakly: once the tree is gone the look-up finds nothing.
    attached->retain();
    // Drops the pool's references, so the counts below show real owners. The retain above keeps
    // the second tree alive through this; the first tree has no such hold, so its pointers must
    // not be used from here on.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(spriteObject->getReferenceCount(), 1u) << "only its parent holds the object's node";
    EXPECT_NE(reader()->getNodeByTag(7), nullptr);
    attached->release();
    EXPECT_EQ(reader()->getNodeByTag(7), nullptr);
}

TEST_F(SceneReaderTest, ComponentsAreSeenByTheTargetAndCreatedByClassName)
{
    // Six list entries, of which four reach the target: the null in fifth place stops the reading
    // before the second controller. None of the components has a name, so each that is made goes
    // by its class name.
    writeText("components.json",
              jsonObject("", "", jsonObject("", "{\"classname\": \"CCComAttribute\", \"fileData\": {\"path\": \"a.json\", "
                                                "\"resourceType\": 0}}, {\"classname\": \"Unknown\"}, {}, "
                                                "{\"classname\": \"CCComController\"}, null, "
                                                "{\"classname\": \"CCComController\"}")));
    writeText("a.json", "{\"hp\": 12}");
    std::vector<std::string> seen;
    // The callback holds a reference to the local list, so it has to be unset before that list
    // goes out of scope.
    reader()->setTarget(
        [&seen](Ref* component, void* record)
        {
            auto* named = dynamic_cast<Component*>(component);
            // A non-null record would add " record" to the entry, so the plain names expected
            // below also check that the record is null for these JSON components.
            seen.push_back((named != nullptr ? named->getName() : std::string("null")) +
                           (record == nullptr ? "" : " record"));
        });
    Node* root = reader()->createNodeWithSceneFile("components.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"CCComAttribute", "null", "null", "CCComController"}))
        << "a null element ends the list; an unknown class or none is seen as null";
    auto* attribute = dynamic_cast<studio::ComAttribute*>(root->getChildren().at(0)->getComponent("CCComAttribute"));
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->getInt("hp"), 12);
    reader()->setTarget(nullptr);
    EXPECT_EQ(reader()->createComponent("CCScene"), nullptr) << "a Scene is no component";
    EXPECT_EQ(reader()->createComponent("nothing"), nullptr);
    EXPECT_NE(dynamic_cast<studio::ComRender*>(reader()->createComponent("GUIComponent")), nullptr);
    EXPECT_STREQ(studio::SceneReader::sceneReaderVersion(), "1.0.0.0");
}

// Each object takes 1,002 nodes: itself, its armature and 1,000 bones. With the root, 65 objects
// come to 65,131, so the bound of 65,536 falls within the 66th, and the children made must number
// fewer than 70.
TEST_F(SceneReaderTest, ASceneNamingALargeExportForEveryObjectStopsAtTheNodeBound)
{
    // 70 objects, each showing an armature of 1,000 bones: more nodes than one read may build.
    std::string bones;
    for (int i = 0; i < 1000; ++i)
        bones += std::string(i > 0 ? "," : "") + "{\"name\": \"b" + std::to_string(i) + "\"}";
    writeText("large.ExportJson", "{\"armature_data\": [{\"name\": \"large\", \"bone_data\": [" + bones + "]}]}");
    std::string objects;
    for (int i = 0; i < 70; ++i)
        objects += std::string(i > 0 ? "," : "") + jsonObject("", jsonComponent("CCArmature", "large.ExportJson"));
    writeText("wide.json", jsonObject("", "", objects));
    ::testing::internal::CaptureStdout();
    Node* root = reader()->createNodeWithSceneFile("wide.json");
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(root, nullptr);
    EXPECT_GT(root->getChildrenCount(), 0);
    EXPECT_LT(root->getChildrenCount(), 70);
    EXPECT_NE(std::string::npos, log.find("builds at most")) << log.substr(0, 300);

    // The bound is one read's: the reads after it build whole scenes, each from nothing.
    writeText("scene.json", sceneJson());
    // The small scene has just four nodes, but it would find no room if the first read's count
    // carried over. A second pass checks that an ordinary read leaves nothing behind either.
    for (int read = 2; read <= 3; ++read)
    {
        SCOPED_TRACE(read);
        ::testing::internal::CaptureStdout();
        Node* next = reader()->createNodeWithSceneFile("scene.json");
        const std::string nextLog = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(2, next->getChildrenCount());
        EXPECT_EQ(std::string::npos, nextLog.find("builds at most")) << nextLog.substr(0, 300);
    }
}

} // namespace
} // namespace tesmo::test
