/*
 * Checks how the node reader builds node trees from JSON and how it limits what one read may do.
 * Tests write JSON, images and lists into the resource folder and load them with createNode, which
 * also records the file's directory, or pass text straight to loadNodeWithContent. Results are
 * judged by the tree, by pixels of the shown scene or by the captured log. The reader and the
 * action cache are singletons with state, so the fixture destroys them around each test. The later
 * tests cover depth, nested files, nodes, bytes and particles, and mostly read twice to show that
 * the counts start afresh.
 */
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "editor-support/studio/timeline/TextureFrame.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"

#include "editor-support/studio/GUIReader.h"
#include "effects/ParticleFixtures.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "support/FileOpenings.h"
#include "support/HeadlessGL.h"
#include "support/ViewDriving.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

namespace tesmo::test
{
namespace
{

// Images of the same name in different folders get different colours, so one pixel tells which
// file was loaded.
const Rgba kReaderRed{255, 0, 0, 255};
const Rgba kReaderGreen{0, 255, 0, 255};
const Rgba kReaderBlue{0, 0, 255, 255};

// Options of a shown node at (x, y), with more members when given.
std::string shownAt(float x, float y, const std::string& more = "")
{
    // "visible" has to be written out, because a node without it is loaded hidden and would draw
    // nothing. The extra members come without braces or a leading comma, which is added here.
    return "{\"visible\":true,\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           (more.empty() ? "" : "," + more) + "}";
}

// The name goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string spriteAt(const std::string& fileName, float x, float y)
{
    return nodeJson("Sprite", shownAt(x, y, "\"fileName\":\"" + fileName + "\""));
}

class NodeReaderTest : public SpriteResources
{
protected:
    void SetUp() override
    {
        SpriteResources::SetUp();
        // Makes the test start with a new reader that has no directory recorded, and with no
        // cached actions.
        timeline::NodeReader::destroyInstance();
        timeline::ActionTimelineCache::destroyInstance();
        // In the 2D projection a scene unit is one pixel, so a sprite placed at (100, 100) is
        // found by readPixel(100, 100).
        director->setProjection(Director::Projection::_2D);
    }
    void TearDown() override
    {
        timeline::NodeReader::destroyInstance();
        timeline::ActionTimelineCache::destroyInstance();
        SpriteResources::TearDown();
    }

    timeline::NodeReader* reader() { return timeline::NodeReader::getInstance(); }
    void writeText(const std::string& name, const std::string& text)
    {
        testing::writeBytes(pathOf(name), text);
    }
    // The tree of the text, built without a file.
    Node* load(const std::string& nodeTree) { return reader()->loadNodeWithContent(nodeTreeFile(nodeTree)); }
    void showTree(Node* root) { showInNewScene(director, root); }
};

TEST_F(NodeReaderTest, SpritesResolveAgainstTheFilesDirectoryWhileRecording)
{
    // Both images answer to "hero.png": red if the name is resolved against the scene's own
    // folder, blue if against the root.
    writePng("ui/hero.png", 8, 8, kReaderRed);
    writePng("hero.png", 8, 8, kReaderBlue);
    writeText("ui/scene.json", nodeTreeFile(nodeJson("Node", shownAt(0, 0), {spriteAt("hero.png", 100, 100)})));
    showTree(reader()->createNode("ui/scene.json"));
    EXPECT_EQ(reader()->getJsonPath(), "ui/");
    EXPECT_EQ(studio::GUIReader::getInstance()->getFilePath(), "ui/");
    EXPECT_EQ(HeadlessGL::readPixel(100, 100), kReaderRed);

    // With recording off the directory is empty after the read, and the same scene picks the blue
    // image at the root.
    reader()->setRecordJsonPath(false);
    showTree(reader()->createNode("ui/scene.json"));
    EXPECT_EQ(reader()->getJsonPath(), "");
    EXPECT_EQ(HeadlessGL::readPixel(100, 100), kReaderBlue);
}

TEST_F(NodeReaderTest, CommonOptionsApplyOnlyWhenTheyDifferFromTheirDefaults)
{
    Node* plain = load(nodeJson("Node"));
    ASSERT_NE(plain, nullptr);
    // A node without options is hidden, since a missing "visible" reads as false.
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(plain->getTag(), 0);
    EXPECT_EQ(plain->getAnchorPoint(), Vec2::ZERO);
    // The user object is attached even without an action tag in the file, with 0 as the tag, so
    // code that looks for it finds one.
    auto* data = dynamic_cast<timeline::ActionTimelineData*>(plain->getUserObject());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 0);

    struct Case
    {
        const char* options;
        uint8_t opacity;
        bool cascadeOpacity;
        bool cascadeColor;
        int zOrder;
    };
    // The first row spells out the defaults, which must not switch on any cascading. In the
    // second, opacity 128 turns on opacity cascading alone. In the third, 511 is cut to its low 8
    // bits, 255, before it is compared with the default, so opacity cascading stays off, while a
    // blue of 1 turns on colour cascading.
    const Case cases[] = {
        {R"({"opacity":255,"colorR":255,"colorG":255,"colorB":255,"ZOrder":0})", 255, false, false, 0},
        {R"({"opacity":128,"ZOrder":3})", 128, true, false, 3},
        {R"({"opacity":511,"colorB":1})", 255, false, true, 0},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.options);
        Node* root = load(nodeJson("Node", "{}", {nodeJson("Node", entry.options)}));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getChildrenCount(), 1);
        Node* child = root->getChildren().at(0);
        EXPECT_EQ(child->getOpacity(), entry.opacity);
        EXPECT_EQ(child->isCascadeOpacityEnabled(), entry.cascadeOpacity);
        EXPECT_EQ(child->isCascadeColorEnabled(), entry.cascadeColor);
        EXPECT_EQ(child->getLocalZOrder(), entry.zOrder);
    }

    Node* tagged = load(nodeJson("Node", R"({"tag":5,"actionTag":9,"anchorPointX":0.5,"anchorPointY":1,"x":3})"));
    EXPECT_EQ(tagged->getTag(), 5);
    EXPECT_EQ(static_cast<timeline::ActionTimelineData*>(tagged->getUserObject())->getActionTag(), 9);
    EXPECT_EQ(tagged->getAnchorPoint(), Vec2(0.5f, 1.0f));
    // A coordinate missing from the file counts as 0.
    EXPECT_EQ(tagged->getPosition(), Vec2(3.0f, 0.0f));

    // Either coordinate alone moves the node off the origin; neither leaves it there.
    const std::pair<const char*, Vec2> placements[] = {
        {R"({"x":1})", Vec2(1.0f, 0.0f)}, {R"({"y":1})", Vec2(0.0f, 1.0f)}, {R"({"x":0,"y":0})", Vec2::ZERO}};
    for (const auto& [options, position] : placements)
    {
        Node* placed = load(nodeJson("Node", options));
        ASSERT_NE(placed, nullptr) << options;
        EXPECT_EQ(placed->getPosition(), position) << options;
    }
}

TEST_F(NodeReaderTest, WidgetsComeFromTheirReadersAndKeepTheirChildrenPlain)
{
    Node* label = load(nodeJson("Label", R"({"classname":"Label","text":"hi","actionTag":4,"tag":6})"));
    auto* text = dynamic_cast<ui::Text*>(label);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "hi");
    // Widgets carry the action tag in their user object just as plain nodes do, so timelines can
    // bind to them.
    EXPECT_EQ(static_cast<timeline::ActionTimelineData*>(text->getUserObject())->getActionTag(), 4);

    auto* list = dynamic_cast<ui::ListView*>(
        load(nodeJson("ListView", R"({"classname":"ListView"})", {nodeJson("Button", R"({"classname":"Button"})")})));
    // Children go in through the parent's own addChild: a page view takes no page that way.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getChildrenCount(), 1);
    auto* pages = dynamic_cast<ui::PageView*>(
        load(nodeJson("PageView", R"({"classname":"PageView"})", {nodeJson("Panel", R"({"classname":"Panel"})")})));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->getPages().empty());
    EXPECT_EQ(load(nodeJson("Button", "{}")), nullptr) << "no widget class named";
    // An unknown widget class gives null, not a plain node in its place.
    EXPECT_EQ(load(nodeJson("Button", R"({"classname":"NoSuchWidget"})")), nullptr);
}

TEST_F(NodeReaderTest, NodesWithoutALoaderAreLeftOutWithTheirChildren)
{
    // Two of the four children are kept, those tagged 3 and 7. "Mystery" has no loader and takes
    // its child, tag 2, with it instead of passing it up to the root. The entry tagged 4 names no
    // class at all. A SubGraph without a file name becomes an empty node that still gets its own
    // options.
    Node* root = load(nodeJson("Node", "{}",
                               {nodeJson("Mystery", R"({"tag":1})", {nodeJson("Node", R"({"tag":2})")}),
                                nodeJson("Node", R"({"tag":3})"), R"({"options":{"tag":4}})",
                                nodeJson("SubGraph", R"({"tag":7,"x":5})")}));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 2);
    EXPECT_EQ(root->getChildren().at(0)->getTag(), 3);
    Node* subGraph = root->getChildren().at(1);
    EXPECT_EQ(subGraph->getTag(), 7);
    EXPECT_EQ(subGraph->getPosition(), Vec2(5.0f, 0.0f));
    EXPECT_EQ(subGraph->getChildrenCount(), 0);
    EXPECT_EQ(load(nodeJson("Mystery")), nullptr);
    // Text that does not parse gives null, as does a root without a loader above.
    EXPECT_EQ(reader()->loadNodeWithContent("{ not json"), nullptr);
    EXPECT_EQ(reader()->loadNodeWithContent(""), nullptr);
}

TEST_F(NodeReaderTest, ANestedFileLeavesTheOuterFilesDirectoryInPlace)
{
    writePng("a/hero.png", 8, 8, kReaderRed);
    writePng("b/hero.png", 8, 8, kReaderGreen);
    writeText("b/inner.json", nodeTreeFile(nodeJson("Node", shownAt(0, 0), {spriteAt("hero.png", 200, 100)})));
    // The SubGraph comes before the sprite on purpose. Reading b/inner.json sets the directory to
    // "b/", and if it were not put back afterwards, the outer sprite would load the green image.
    // The name of the nested file itself is given from the resource root, not from "a/".
    writeText("a/outer.json",
              nodeTreeFile(nodeJson("Node", shownAt(0, 0),
                                    {nodeJson("SubGraph", shownAt(0, 0, R"("fileName":"b/inner.json")")),
                                     spriteAt("hero.png", 100, 100)}),
                           R"({"duration":1,"timelines":[{"frameType":"TextureFrame","frames":[{"value":"hero.png"}]}]})"));
    showTree(reader()->createNode("a/outer.json"));
    EXPECT_EQ(reader()->getJsonPath(), "a/");
    EXPECT_EQ(studio::GUIReader::getInstance()->getFilePath(), "a/");
    EXPECT_EQ(HeadlessGL::readPixel(100, 100), kReaderRed);
    EXPECT_EQ(HeadlessGL::readPixel(200, 100), kReaderGreen);
    timeline::ActionTimeline* action = timeline::ActionTimelineCache::getInstance()->createAction("a/outer.json");
    ASSERT_EQ(action->getTimelines().size(), 1u);
    // The texture frame of the outer file's action gets the outer directory too, although "b/" was
    // in force for a while.
    EXPECT_EQ(static_cast<timeline::TextureFrame*>(action->getTimelines().at(0)->getFrames().at(0))->getTextureName(),
              "a/hero.png");
}

TEST_F(NodeReaderTest, FilesNestAtMostSixteenDeepAndNeverInThemselves)
{
    // The SubGraph that names its own file is left out, and its plain sibling still loads, hence
    // one child.
    writeText("self.json", nodeTreeFile(nodeJson(
                               "Node", "{}", {nodeJson("SubGraph", R"({"fileName":"self.json"})"), nodeJson("Node")})));
    Node* self = reader()->createNode("self.json");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->getChildrenCount(), 1);

    // Writes 18 files, f0 to f17, in which each but the last names the next. That is one more than
    // the limit lets through: f0 and 16 nested files make 17, and f17 is refused.
    for (int i = 0; i <= 17; ++i)
    {
        const std::string next = "chain/f" + std::to_string(i + 1) + ".json";
        const std::vector<std::string> children =
            i < 17 ? std::vector<std::string>{nodeJson("SubGraph", "{\"fileName\":\"" + next + "\"}")}
                   : std::vector<std::string>{};
        writeText("chain/f" + std::to_string(i) + ".json",
                  nodeTreeFile(nodeJson("Node", "{\"tag\":" + std::to_string(i) + "}", children)));
    }
    Node* node = reader()->createNode("chain/f0.json");
    int depth = 0;
    // Each file has at most one child, so following the first child visits the whole chain. A
    // nested file's root takes the place of the SubGraph entry, so a file adds one level and not
    // two.
    while (node != nullptr)
    {
        ++depth;
        node = node->getChildrenCount() > 0 ? node->getChildren().at(0) : nullptr;
    }
    EXPECT_EQ(depth, 17) << "f0 to f16";
}

// The walk includes the root itself, so a lone node counts as 1.
int nodesIn(Node* root)
{
    int count = 0;
    timeline::foreachNodeDescendant(root, [&count](Node*) { ++count; });
    return count;
}

std::string subGraphOf(const std::string& fileName)
{
    return nodeJson("SubGraph", "{\"fileName\":\"" + fileName + "\"}");
}

// A file naming itself in other spellings nests nowhere; files that each name the next twice
// load as many nested files as one read may, and the next read may again.
TEST_F(NodeReaderTest, ANestedFileIsKnownByAnySpellingAndOneReadLoadsBoundedlyMany)
{
    // This file makes the directory bad/sub exist, so that "bad/sub/../b.json" leads through a
    // real one.
    writeText("bad/sub/placeholder.json", "{}");
    const std::vector<std::string> spellings = {"bad/b.json", "bad/./b.json", "bad/././b.json", "./bad/b.json",
                                                "bad/sub/../b.json", "bad//b.json"};
    std::vector<std::string> children = {nodeJson("Node")};
    for (const std::string& spelling : spellings)
        children.push_back(subGraphOf(spelling));
    writeText("bad/b.json", nodeTreeFile(nodeJson("Node", "{}", children)));
    // The root and its plain child remain; all six spellings were recognised as the file being
    // read.
    EXPECT_EQ(nodesIn(reader()->createNode("bad/b.json")), 2);

    // Each level doubles the files, so without a bound 2 + 4 + ... + 1024 = 2046 nested loads
    // would follow. Ten levels stay below the depth limit of 16, so it is the number of loads that
    // stops the read.
    constexpr int kLevels = 10;
    for (int level = 0; level < kLevels; ++level)
    {
        const std::string next = "fan/f" + std::to_string(level + 1) + ".json";
        writeText("fan/f" + std::to_string(level) + ".json",
                  nodeTreeFile(nodeJson("Node", "{}", {subGraphOf(next), subGraphOf(next)})));
    }
    writeText("fan/f" + std::to_string(kLevels) + ".json", nodeTreeFile(nodeJson("Node")));
    for (int read = 0; read < 2; ++read)
    {
        ::testing::internal::CaptureStdout();
        Node* root = reader()->createNode("fan/f0.json");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // Each file holds one node, so 256 nested loads and the top file make 257.
        EXPECT_EQ(nodesIn(root), 1 + static_cast<int>(timeline::NodeReader::kMaxNestedLoads));
        EXPECT_NE(logged.find("at most 256 nested files; \"fan/f"), std::string::npos) << logged;
    }
}

TEST_F(NodeReaderTest, OneReadBuildsBoundedlyManyNodes)
{
    // Each wide file makes 301 nodes, and 256 of them would make 77,056, more than the 65,536
    // allowed. The number of nested files stays within its own limit, so the node bound is the one
    // that takes effect.
    constexpr size_t kWide = 300;
    std::vector<std::string> plain(kWide, nodeJson("Node"));
    writeText("many/wide.json", nodeTreeFile(nodeJson("Node", "{}", plain)));
    std::vector<std::string> nested(timeline::NodeReader::kMaxNestedLoads, subGraphOf("many/wide.json"));
    writeText("many/top.json", nodeTreeFile(nodeJson("Node", "{}", nested)));
    ::testing::internal::CaptureStdout();
    Node* root = reader()->createNode("many/top.json");
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(nodesIn(root), static_cast<int>(timeline::NodeReader::kMaxNodes));
    EXPECT_NE(logged.find("at most 65536 nodes; the rest of \"many/wide.json\""), std::string::npos) << logged;

    // The bound is one read's: the reads after it build their whole trees, each from nothing.
    for (int read = 2; read <= 3; ++read)
    {
        SCOPED_TRACE(read);
        ::testing::internal::CaptureStdout();
        Node* next = reader()->createNode("many/wide.json");
        const std::string nextLog = ::testing::internal::GetCapturedStdout();
        // 300 children and their root. A count carried over from the read that was cut short would
        // leave no room for them.
        EXPECT_EQ(nodesIn(next), static_cast<int>(kWide) + 1);
        EXPECT_EQ(nextLog.find("at most 65536 nodes"), std::string::npos) << nextLog.substr(0, 300);
    }
}

TEST_F(NodeReaderTest, OneReadLoadsBoundedlyManyBytesOfNestedFiles)
{
    // One node and 512 KiB of text the reader skips, named by a small file 256 times: 128 MiB
    // would be read and parsed for 257 nodes.
    const std::string padding = "\"pad\":\"" + std::string(512 * 1024, 'x') + "\"";
    const std::string large = nodeTreeFile(nodeJson("Node"), "{}", padding);
    writeText("heavy/large.json", large);
    std::vector<std::string> nested(timeline::NodeReader::kMaxNestedLoads, subGraphOf("heavy/large.json"));
    writeText("heavy/top.json", nodeTreeFile(nodeJson("Node", "{}", nested)));
    for (int read = 0; read < 2; ++read)
    {
        ::testing::internal::CaptureStdout();
        Node* root = reader()->createNode("heavy/top.json");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // A file is slightly larger than 524,288 bytes, so 67,108,864 bytes hold 127 whole files
        // and not 128. With the top node that makes 128 nodes. The limit of 256 nested files is
        // not reached.
        EXPECT_EQ(nodesIn(root), 1 + static_cast<int>(timeline::NodeReader::kMaxNestedBytes / large.size()));
        EXPECT_NE(logged.find("at most 67108864 bytes of nested files; \"heavy/large.json\""), std::string::npos)
            << logged.substr(0, 300);
    }
}

TEST_F(NodeReaderTest, NamesOutsideTheResourceFoldersLoadNothing)
{
    writePng("hero.png", 8, 8, kReaderRed);
    // An absolute path to a file that does exist, so what keeps it from loading is the path and
    // not a missing file. The last sprite loads the same image by its plain name.
    const std::string absolute = pathOf("hero.png");
    Node* root = load(nodeJson("Node", "{}",
                               {spriteAt(absolute, 0, 0), spriteAt("../../../../../../etc/hostname", 0, 0),
                                nodeJson("SubGraph", "{\"fileName\":\"" + absolute + "\"}"),
                                nodeJson("Particle", "{\"plistFile\":\"/etc/fire.plist\"}"), spriteAt("hero.png", 0, 0)}));
    ASSERT_NE(root, nullptr);
    // Three of five children remain. Sprites with a refused name stay in the tree as empty sprites
    // of size zero, while the SubGraph and the particle node are left out.
    ASSERT_EQ(root->getChildrenCount(), 3);
    EXPECT_EQ(root->getChildren().at(0)->getContentSize(), Size::ZERO);
    EXPECT_EQ(root->getChildren().at(1)->getContentSize(), Size::ZERO);
    EXPECT_EQ(root->getChildren().at(2)->getContentSize(), Size(8, 8));
}

TEST_F(NodeReaderTest, SheetsWithoutATextureNameAreSkipped)
{
    writePng("ui/a.png", 8, 8, kReaderRed);
    writePng("ui/b.png", 8, 8, kReaderGreen);
    writePlist("ui/a.plist", sheetOf(2, {{"from_a", format2Frame("{{0,0},{8,8}}")}}));
    writePlist("ui/b.plist", sheetOf(2, {{"from_b", format2Frame("{{0,0},{8,8}}")}}));
    // The sheets and their textures are matched by position. The second sheet has no texture name
    // at its position, so it is skipped even though ui/b.png exists.
    writeText("ui/sheets.json", nodeTreeFile(nodeJson("Node"), "{}",
                                             R"("textures":["a.plist","b.plist"],"texturesPng":["a.png"])"));
    ASSERT_NE(reader()->createNode("ui/sheets.json"), nullptr);
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("from_a"), nullptr);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("from_b"), nullptr);
}

TEST_F(NodeReaderTest, TheParticleSystemsOfOneReadHoldABoundedNumberOfParticles)
{
    // Systems of the largest size: those within the bound are built, the rest left out, logged
    // once; the next read starts afresh.
    writePlist("fx/big.plist", stillList(ParticleSystem::kMaxParticles, 2.0f));
    const std::string particle =
        nodeJson("Particle", R"({"plistFile":"fx/big.plist","particleNum":)" + std::to_string(ParticleSystem::kMaxParticles) + "}");
    // 262,144 / 16,384 = 16 systems fit, and the file asks for two more than that.
    const int fitting = studio::timeline::ParticleListCache::kMaxParticlesPerRead / ParticleSystem::kMaxParticles;
    writeText("fx/many.json", nodeTreeFile(nodeJson("Node", "{}", std::vector<std::string>(fitting + 2, particle))));
    for (int read = 0; read < 2; ++read)
    {
        ::testing::internal::CaptureStdout();
        Node* root = reader()->createNode("fx/many.json");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getChildrenCount(), static_cast<ssize_t>(fitting));
        // Two systems are left out but the message must appear once, so a second search starting
        // behind the first hit has to find nothing.
        const size_t first = logged.find("at most");
        ASSERT_NE(first, std::string::npos) << logged;
        EXPECT_EQ(logged.find("at most", first + 1), std::string::npos) << logged;
    }
}

TEST_F(NodeReaderTest, AParticleNodesNumberOverridesItsListsAndTheLargerCountsBeforeTheSystemIsMade)
{
    // 20,000 asked, in the list or the node, make 16,384 held, said once by each system as it is
    // made: 16 fill the read's 262,144 and the 17th is refused unmade, whichever side asks.
    struct Case
    {
        int listed;
        int asked;
        int held;
    };
    // In the first two rows the larger side is 20,000 and counts as 16,384 against the bound, even
    // where the node then cuts the system down to 5. In the last row 17 systems of 30 stay far
    // below the bound, so all of them are made with the node's 10.
    for (const Case& c : {Case{5, 20000, ParticleSystem::kMaxParticles}, Case{20000, 5, 5}, Case{30, 10, 10}})
    {
        SCOPED_TRACE(c.listed);
        writePlist("fx/list.plist", stillList(c.listed, 2.0f));
        const std::string particle =
            nodeJson("Particle", R"({"plistFile":"fx/list.plist","particleNum":)" + std::to_string(c.asked) + "}");
        writeText("fx/sparks.json", nodeTreeFile(nodeJson("Node", "{}", std::vector<std::string>(17, particle))));
        ::testing::internal::CaptureStdout();
        Node* root = reader()->createNode("fx/sparks.json");
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(root, nullptr);
        const bool large = std::max(c.listed, c.asked) == 20000;
        EXPECT_EQ(root->getChildrenCount(), large ? 16 : 17);
        for (Node* child : root->getChildren())
        {
            auto* particles = dynamic_cast<ParticleSystemQuad*>(child);
            ASSERT_NE(particles, nullptr);
            EXPECT_EQ(particles->getTotalParticles(), c.held);
        }
        size_t made = 0;
        // Counts how often the message occurs; each search goes on one character behind the last
        // hit.
        for (size_t at = logged.find("20000 particles is outside"); at != std::string::npos;
             at = logged.find("20000 particles is outside", at + 1))
            ++made;
        EXPECT_EQ(made, large ? 16u : 0u) << logged.substr(0, 400);
    }
}

TEST_F(NodeReaderTest, ParticleNodesNamingOneListShareOneReadingOfItPerRead)
{
    writePng("fx/spark.png", 4, 4, kReaderRed);
    ValueMap list = stillList(20, 2.0f);
    // The texture is named relative to the list's own folder, fx/.
    list["textureFileName"] = Value("spark.png");
    const std::string listPath = writePlist("fx/fire.plist", list);
    const std::string particle = nodeJson("Particle", R"({"plistFile":"fx/fire.plist","particleNum":20})");
    writeText("fx/scene.json", nodeTreeFile(nodeJson("Node", "{}", {particle, particle, particle})));
    // Made straight from the list, without the reader, as the model the reader's systems are
    // compared with.
    ParticleSystemQuad* alone = ParticleSystemQuad::create("fx/fire.plist");
    ASSERT_NE(alone, nullptr);
    // Starts counting here, after the model has opened the list, so that opening is not included.
    FileOpenings openings(listPath);

    for (const float life : {2.0f, 3.0f})
    {
        SCOPED_TRACE(life);
        // A new lifespan for the second round shows that a parsed list is shared within one read
        // and not kept for the next, which must see 3 and not 2.
        list["particleLifespan"] = Value(life);
        writePlist("fx/fire.plist", list);
        // Discards the count so far, including openings made by writing the list, so the next
        // take() covers createNode alone: one opening for three nodes.
        openings.take();
        Node* root = reader()->createNode("fx/scene.json");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(openings.take(), 1);
        ASSERT_EQ(root->getChildrenCount(), 3);
        for (Node* child : root->getChildren())
        {
            auto* particles = dynamic_cast<ParticleSystemQuad*>(child);
            ASSERT_NE(particles, nullptr);
            EXPECT_EQ(particles->getPlistFile(), alone->getPlistFile());
            EXPECT_EQ(particles->getTexture(), alone->getTexture());
            EXPECT_EQ(particles->getTotalParticles(), alone->getTotalParticles());
            EXPECT_EQ(particles->getStartSize(), alone->getStartSize());
            // Compared with the round's value and not with the model, which was made when the list
            // still said 2.
            EXPECT_EQ(particles->getLife(), life);
        }
    }
}

} // namespace
} // namespace tesmo::test
