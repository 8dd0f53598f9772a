// Reading documents: positions, sizes and scales, base and custom properties, outlets and
// callbacks, nested documents, the loaders, and documents that name files outside the folders.

#include "editor-support/builder/BuilderFixtures.h"

#include "core/TextBudget.h"
#include "core/Layer.h"
#include "core/LayerColor.h"
#include "core/LayerGradient.h"
#include "core/Node.h"
#include "editor-support/builder/CCBFile.h"
#include "editor-support/builder/CCBKeyframe.h"
#include "editor-support/builder/CCBSelectorResolver.h"
#include "editor-support/builder/CCBSequence.h"
#include "editor-support/builder/NodeLoader.h"
#include "effects/ParticleBudget.h"
#include "effects/ParticleSystemQuad.h"
#include "extensions/ControlButton.h"
#include "extensions/Scale9Sprite.h"
#include "extensions/ScrollView.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Menu.h"
#include "sprites-text-menus/MenuItem.h"
#include "sprites-text-menus/Sprite.h"
#include "support/FileOpenings.h"

#include <fstream>
#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

// A document of a layer of the size with one child record.
CcbiDocument inParent(float width, float height, const CcbiNode& child)
{
    // The layer gets a size of its own because the child's relative position and size types are
    // worked out against it.
    CcbiDocument document;
    document.root = ccbiNode("CCLayer", {{ccbi::Size, "contentSize", ccbi::size(width, height)}}, {child});
    return document;
}

// An owner that takes one named member.
class TakingOwner : public Ref, public builder::CCBMemberVariableAssigner
{
public:
    bool assignMemberVariable(Ref* /*target*/, const char* name, Node* node) override
    {
        // Only "button" is taken. For another name the pointer is cleared and the answer is false,
        // which tells the reader that the owner did not want the node.
        taken = std::string(name) == "button" ? node : nullptr;
        return taken != nullptr;
    }
    // A plain pointer without a reference, good for comparing while the node graph is alive.
    Node* taken = nullptr;
};

// Resolves "onTap" to a handler that runs whenTapped and then counts the tap on itself.
class TappedOwner : public Ref, public builder::CCBSelectorResolver
{
public:
    builder::SEL_MenuHandler resolveMenuItemSelector(Ref* /*target*/, const char* name) override
    {
        // Runs before the name is answered, so a test can change the loader library in the middle
        // of reading a record.
        if (whenResolving)
            whenResolving();
        return std::string(name) == "onTap" ? static_cast<builder::SEL_MenuHandler>(&TappedOwner::onTap) : nullptr;
    }
    builder::SEL_ControlHandler resolveControlSelector(Ref* /*target*/, const char* /*name*/) override
    {
        return nullptr;
    }
    void onTap(Ref* /*sender*/)
    {
        if (whenTapped)
            whenTapped();
        // Touches the owner after whenTapped has returned. If the callback released the last
        // reference, this is where a caller that does not hold the owner would write to freed
        // memory.
        ++taps;
    }
    std::function<void()> whenTapped;
    std::function<void()> whenResolving;
    int taps = 0;
};

// Accepts whatever it is offered and counts the offers, so a count of zero proves that the reader
// never turned to it.
class CountingAssigner : public builder::CCBMemberVariableAssigner
{
public:
    bool assignMemberVariable(Ref* /*target*/, const char* /*name*/, Node* /*node*/) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

// A node the reader hands to the document's owner as the named outlet.
CcbiNode ownerOutlet(const std::string& className, const std::string& name)
{
    CcbiNode node = ccbiNode(className);
    // The number picks who receives the node: 2 is the document's owner, while the outlet test
    // below uses 1 for the document's root.
    node.memberTarget = 2;
    node.memberName = name;
    return node;
}

class CCBReaderTest : public BuilderTest
{
protected:
    void TearDown() override
    {
        // The resolution scale is static and would carry over into later tests, so it is put back
        // to 1 even for tests that never changed it.
        builder::CCBReader::setResolutionScale(1.0f);
        BuilderTest::TearDown();
    }
};

TEST_F(CCBReaderTest, PositionsSizesAndScalesFollowTheirTypes)
{
    // Stays in force for the whole test, including the size table further down, where it doubles
    // the sizes of type 5.
    builder::CCBReader::setResolutionScale(2.0f);
    // Position type 2 measures from the parent's top right corner: 200 - 10 = 190 and 100 - 20 =
    // 80, with no scaling. Scale type 1 multiplies by the resolution scale, so 2 and 3 become 4
    // and 6.
    CcbiNode child = ccbiNode("CCNode", {{ccbi::Position, "position", ccbi::position(10, 20, 2)},
                                         {ccbi::ScaleLock, "scale", ccbi::scaleLock(2, 3, 1)}});
    child.animated[0] = {{"position", ccbi::Position, {{0.0f, ccbi::pair(0, 0)}}},
                         {"scale", ccbi::ScaleLock, {{0.0f, ccbi::pair(1, 1)}}}};
    Node* root = read(inParent(200, 100, child));
    ASSERT_NE(nullptr, root);
    Node* node = root->getChildren().at(0);
    EXPECT_EQ(Vec2(190, 80), node->getPosition());
    EXPECT_EQ(4.0f, node->getScaleX());
    EXPECT_EQ(6.0f, node->getScaleY());

    struct SizeCase
    {
        float parentWidth, parentHeight, width, height;
        int type;
        Size expected;
    };
    // Type 1 is a percentage with the fraction cut off: half of 101 is 50.5 and becomes 50, half
    // of 99 becomes 49. Type 2 subtracts from the parent, 100 - 10 = 90. Type 6 is unknown and
    // keeps the stored numbers. Type 5 multiplies by the resolution scale of 2.
    const SizeCase sizes[] = {{101, 99, 50, 50, 1, Size(50, 49)},
                              {100, 100, 10, 10, 2, Size(90, 90)},
                              {100, 100, 50, 50, 6, Size(50, 50)},
                              {100, 100, 3, 4, 5, Size(6, 8)}};
    for (const SizeCase& size : sizes)
    {
        ::testing::internal::CaptureStdout();
        Node* sized = read(inParent(size.parentWidth, size.parentHeight,
                                    ccbiNode("CCNode", {{ccbi::Size, "contentSize",
                                                         ccbi::size(size.width, size.height, size.type)}})));
        const std::string log = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, sized);
        EXPECT_EQ(size.expected, sized->getChildren().at(0)->getContentSize()) << "size type " << size.type;
        // Checks both directions: the unknown type 6 must be logged, and the known types must not
        // be.
        EXPECT_EQ(size.type == 6, log.find("Unknown CCB type.") != std::string::npos);
    }
}

TEST_F(CCBReaderTest, OtherPlatformsStillPlaceAndScaleAndBaseValuesKeepTheStoredNumbers)
{
    // The trailing 2 marks both records as meant for another platform. They must still be applied,
    // position type 2 from the top right as usual, and scale type 0 exactly as stored.
    CcbiNode child = ccbiNode("CCNode", {{ccbi::Position, "position", ccbi::position(10, 20, 2), 2},
                                         {ccbi::ScaleLock, "scale", ccbi::scaleLock(2, 3, 0), 2}});
    child.animated[0] = {
        {"position", ccbi::Position, {{0.0f, ccbi::pair(10, 20)}, {1.0f, ccbi::pair(30, 20)}}}};
    CcbiDocument document = inParent(200, 100, child);
    document.sequences.push_back(CcbiSequence{1.0f, "Move", 0});
    Node* root = read(document);
    ASSERT_NE(nullptr, root);
    enter(root);
    Node* node = root->getChildren().at(0);
    EXPECT_EQ(Vec2(190, 80), node->getPosition());
    EXPECT_EQ(2.0f, node->getScaleX());
    // The base value holds what the document stored: running back to it lands at (190, 80).
    node->setPosition(Vec2::ZERO);
    managerOf(root)->runAnimationsForSequenceNamedTweenDuration("Missing", 0.0f);
    EXPECT_EQ(Vec2::ZERO, node->getPosition());
    managerOf(root)->runAnimationsForSequenceNamed("Move");
    EXPECT_EQ(Vec2(190, 80), node->getPosition()) << "the first keyframe, [10, 20] from the top right";
    leave(root);
}

TEST_F(CCBReaderTest, BaseHandlersSetNodePropertiesAndKeepTheRestAsCustomProperties)
{
    // Mixes names that a node has a setter for (tag, visible, anchorPoint, rotation, skew) with
    // names it does not know, using the same value types for both, so the name alone decides where
    // a value goes.
    Node* node = read(inParent(100, 100,
                               ccbiNode("CCNode", {{ccbi::Integer, "tag", ccbi::integer(42)},
                                                   {ccbi::Integer, "level", ccbi::integer(3)},
                                                   {ccbi::Float, "speed", ccbi::real(2.5f)},
                                                   {ccbi::Check, "visible", ccbi::check(false)},
                                                   {ccbi::Check, "boss", ccbi::check(true)},
                                                   {ccbi::String, "title", ccbi::text("Hero")},
                                                   {ccbi::Point, "anchorPoint", ccbi::point(0.25f, 0.75f)},
                                                   {ccbi::Degrees, "rotation", ccbi::real(30)},
                                                   {ccbi::FloatXY, "skew", ccbi::pair(5, 6)}})));
    ASSERT_NE(nullptr, node);
    Node* child = node->getChildren().at(0);
    EXPECT_EQ(42, child->getTag());
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(Vec2(0.25f, 0.75f), child->getAnchorPoint());
    EXPECT_EQ(30.0f, child->getRotation());
    EXPECT_EQ(5.0f, child->getSkewX());
    // Unknown properties are kept by the loader and not by the node, so they are read from the
    // library's CCNode loader. Four are left: level, speed, boss and title, each with the value
    // type it was stored with.
    const ValueMap& custom =
        builder::NodeLoaderLibrary::getInstance()->getNodeLoader("CCNode")->getCustomProperties();
    ASSERT_EQ(4u, custom.size());
    EXPECT_EQ(Value::Type::INTEGER, custom.at("level").getType());
    EXPECT_EQ(3, custom.at("level").asInt());
    EXPECT_EQ(Value::Type::FLOAT, custom.at("speed").getType());
    EXPECT_EQ(Value::Type::BOOLEAN, custom.at("boss").getType());
    EXPECT_EQ("Hero", custom.at("title").asString());
}

TEST_F(CCBReaderTest, OutletsAndCallbacksOfScriptControlledDocuments)
{
    // Three ways out of one document are told apart here: an outlet for the owner ends up in the
    // reader, while an outlet for the root and a callback for the root end up in the animation
    // manager.
    CcbiNode owned = ownerOutlet("CCNode", "ownerThing");
    CcbiNode rooted = ccbiNode("CCMenuItemImage", {{ccbi::Block, "block", ccbi::block("onTap", 1)}});
    rooted.memberTarget = 1;
    rooted.memberName = "rootThing";
    CcbiDocument document;
    document.jsControlled = true;
    document.root = ccbiNode("CCLayer", {}, {owned, rooted});
    document.root.controller = "MainScene";
    Node* root = read(document);
    ASSERT_NE(nullptr, root);
    // No reader was passed to read(), so the one it made is picked up here to look at the owner
    // outlets.
    builder::CCBReader* reader = lastReader;
    ASSERT_EQ(1u, reader->getOwnerOutletNames().size());
    EXPECT_EQ("ownerThing", reader->getOwnerOutletNames()[0].asString());
    EXPECT_EQ(root->getChildren().at(0), reader->getOwnerOutletNodes().at(0));
    builder::CCBAnimationManager* manager = managerOf(root);
    EXPECT_EQ("MainScene", manager->getDocumentControllerName());
    ASSERT_EQ(1u, manager->getDocumentOutletNames().size());
    EXPECT_EQ("rootThing", manager->getDocumentOutletNames()[0].asString());
    ASSERT_EQ(1u, manager->getDocumentCallbackNames().size());
    EXPECT_EQ("onTap", manager->getDocumentCallbackNames()[0].asString());
    EXPECT_EQ(root->getChildren().at(1), manager->getDocumentCallbackNodes().at(0));
    EXPECT_EQ(1, manager->getDocumentCallbackControlEvents()[0].asInt());
    // The nodes and their managers are two parallel lists, matched by index. One document without
    // nested ones gives one entry in each.
    ASSERT_EQ(1u, reader->getNodesWithAnimationManagers().size());
    EXPECT_EQ(root, reader->getNodesWithAnimationManagers().at(0));
    EXPECT_EQ(manager, reader->getAnimationManagersForNodes().at(0));
}

TEST_F(CCBReaderTest, AScriptControlledNestedDocumentWithoutOwnerPassesItsOwnerOutletsUp)
{
    // Names and nodes pass up together: the outer reader pairs "innerThing" with the nested node.
    CcbiNode inner = ownerOutlet("CCSprite", "innerThing");
    CcbiDocument nested;
    nested.jsControlled = true;
    nested.root = ccbiNode("CCNode", {}, {inner});
    writeDocument("ui/inner.ccbi", nested);

    CcbiNode outer = ownerOutlet("CCNode", "outerThing");
    CcbiDocument document;
    document.jsControlled = true;
    document.root = ccbiNode("CCNode", {}, {outer, ccbiNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text("inner.ccbi")}})});
    builder::CCBReader* reader = newReader();
    // Names inside the document are looked up below this path, which turns "inner.ccbi" into the
    // file "ui/inner.ccbi" written above.
    reader->setCCBRootPath("ui/");
    Node* root = read(document, reader);
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(2u, root->getChildrenCount());
    // The nested document's root stands in the holder's place as child 1, so the sprite is its
    // first child and not the child of a CCBFile node.
    Node* innerNode = root->getChildren().at(1)->getChildren().at(0);
    ASSERT_NE(nullptr, dynamic_cast<Sprite*>(innerNode));
    const ValueVector& names = reader->getOwnerOutletNames();
    const Vector<Node*>& nodes = reader->getOwnerOutletNodes();
    ASSERT_EQ(2u, names.size());
    ASSERT_EQ(2u, nodes.size());
    // Names and nodes must match by index, but the order of the two outlets is left open: the
    // expected node is chosen by the name found at each position.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(nodes.at(i), names[i].asString() == "innerThing" ? innerNode : root->getChildren().at(0))
            << names[i].asString();
}

TEST_F(CCBReaderTest, AControlButtonTakesItsPreferredSize)
{
    CcbiDocument document;
    document.root = ccbiNode("CCNode", {},
                             {ccbiNode("CCControlButton", {{ccbi::Size, "preferedSize", ccbi::size(120, 50)}})});
    Node* root = read(document);
    ASSERT_NE(nullptr, root);
    // Checks the type before the size, so a button built by the wrong loader fails here and not
    // with a null pointer below.
    auto* button = dynamic_cast<extension::ControlButton*>(root->getChildren().at(0));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(Size(120, 50), button->getPreferredSize());
}

TEST_F(CCBReaderTest, AnOwnerThatTakesAMemberKeepsTheReadersAssignerOut)
{
    CcbiNode button = ownerOutlet("CCNode", "button");
    CcbiDocument document;
    document.root = ccbiNode("CCNode", {}, {button});
    // Lives on the stack and is passed to the reader by address, so the reader has to be gone
    // before this function ends.
    CountingAssigner assigner;
    auto* reader = new builder::CCBReader(builder::NodeLoaderLibrary::getInstance(), &assigner);
    reader->autorelease();
    auto* owner = new TakingOwner();
    Node* root = read(document, reader, owner);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(root->getChildren().at(0), owner->taken);
    // The owner is asked first and its yes ends the search. An assigner that was called as well
    // would assign the same member twice.
    EXPECT_EQ(0, assigner.calls);
    // Frees the reader and the graph while the owner and the assigner still exist; only then is
    // the owner released.
    drainPool();
    owner->release();
}

// The owner's menu handler may drop the owner's last reference and go on: the item holds the
// owner until its handler returns.
TEST_F(CCBReaderTest, AMenuHandlerMayDropItsOwnersLastReference)
{
    CcbiDocument document;
    const CcbiNode item = ccbiNode("CCMenuItemImage", {{ccbi::Block, "block", ccbi::block("onTap", 2)}});
    document.root = ccbiNode("CCNode", {}, {item});
    auto* owner = new TappedOwner();
    Node* root = read(document, nullptr, owner);
    ASSERT_NE(nullptr, root);
    root->retain();
    drainPool();
    // An idle menu item must not hold the owner, or the release in the handler would not be the
    // last one and the test would show nothing.
    ASSERT_EQ(1u, owner->getReferenceCount()) << "the test is the owner's only holder";
    auto* menuItem = dynamic_cast<MenuItem*>(root->getChildren().at(0));
    ASSERT_NE(nullptr, menuItem);
    // Frees the owner from inside its own handler. onTap() then goes on to count the tap, which
    // works only because the item holds the owner for the length of the call.
    owner->whenTapped = [owner] { owner->release(); };
    menuItem->activate();
    // By now the owner is gone, so the second activation has no one to call. It must notice that
    // and not use the old pointer.
    menuItem->activate();
    root->release();
}

// Under AddressSanitizer: the loader reading the record outlives a resolver that frees it.
TEST_F(CCBReaderTest, AResolverMayFreeTheLoaderReadingItsRecord)
{
    CcbiDocument document;
    const CcbiNode item = ccbiNode("CCMenuItemImage", {{ccbi::Block, "block", ccbi::block("onTap", 2)}});
    document.root = ccbiNode("CCNode", {}, {item});
    auto* owner = new TappedOwner();
    builder::NodeLoaderLibrary* library = builder::NodeLoaderLibrary::getInstance();
    // Empties the library while its CCMenuItemImage loader is in the middle of a record, then
    // registers the defaults again, so the rest of this read and the later tests find their
    // loaders.
    owner->whenResolving = [library]
    {
        library->purge(true);
        library->registerDefaultNodeLoaders();
    };
    drainPool();
    // With another holder the purge would not free the loader, and the test would pass without
    // trying the case it is about.
    ASSERT_EQ(1u, library->getNodeLoader("CCMenuItemImage")->getReferenceCount())
        << "the library is the loader's only holder";
    Node* root = read(document, nullptr, owner);
    ASSERT_NE(nullptr, root);
    // The record is read to its end although its loader was replaced on the way, so the item is
    // still there.
    EXPECT_EQ(1u, root->getChildrenCount());
    owner->release();
}

TEST_F(CCBReaderTest, NestedDocumentsTakeTheHoldersPlaceAndTheirDeclaredExtraProperties)
{
    CcbiDocument nested;
    nested.root = ccbiNode("CCSprite");
    // The nested root's extra properties act as a list of what a holder may change. Only
    // anchorPoint is in it, with 0.5, 0.5 as the value to be replaced.
    nested.root.extraProperties = {{ccbi::Point, "anchorPoint", ccbi::point(0.5f, 0.5f)}};
    nested.sequences.push_back(CcbiSequence{1.0f, "Idle", 0});
    writeDocument("ui/parts/button.ccbi", nested);

    // The name ends in .ccb while the written file ends in .ccbi: the extension is swapped, and
    // with the root path the name leads to "ui/parts/button.ccbi".
    CcbiNode holder = ccbiNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text("parts/button.ccb")},
                                           {ccbi::Position, "position", ccbi::position(30, 40)},
                                           {ccbi::Degrees, "rotation", ccbi::real(15)},
                                           {ccbi::Integer, "tag", ccbi::integer(9)},
                                           {ccbi::Check, "visible", ccbi::check(false)}});
    // The nested root declared "anchorPoint" but not "skew": only the first applies.
    holder.extraProperties = {{ccbi::Point, "anchorPoint", ccbi::point(0.25f, 0.75f)},
                              {ccbi::FloatXY, "skew", ccbi::pair(7, 8)}};
    CcbiDocument outer;
    outer.root = ccbiNode("CCNode", {}, {holder});
    builder::CCBReader* reader = newReader();
    reader->setCCBRootPath("ui/");
    Node* root = read(outer, reader);
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(1u, root->getChildrenCount());
    Node* embedded = root->getChildren().at(0);
    EXPECT_NE(nullptr, dynamic_cast<Sprite*>(embedded)) << "the holder is not part of the graph";
    EXPECT_EQ(Vec2(30, 40), embedded->getPosition());
    EXPECT_EQ(15.0f, embedded->getRotation());
    EXPECT_EQ(9, embedded->getTag());
    // The holder was stored as invisible, but this property is not handed on like position,
    // rotation and tag. The nested root keeps its own visibility.
    EXPECT_TRUE(embedded->isVisible());
    EXPECT_EQ(Vec2(0.25f, 0.75f), embedded->getAnchorPoint()) << "a declared extra property applies";
    EXPECT_EQ(0.0f, embedded->getSkewX()) << "an undeclared one does not";
    builder::CCBAnimationManager* nestedManager = managerOf(embedded);
    ASSERT_NE(nullptr, nestedManager);
    // A nested document keeps its own timelines, so it needs a manager apart from the outer one.
    // The sequence "Idle" is looked up there and has the id 0 it was written with.
    EXPECT_NE(managerOf(root), nestedManager);
    EXPECT_EQ(0, nestedManager->getSequenceId("Idle"));
}

TEST_F(CCBReaderTest, NamesLeavingTheFoldersNestingTooDeepAndSelfNestingLoadNothing)
{
    writePng("inside.png", 4, 4);
    const std::string outside = (std::filesystem::path(::testing::TempDir()) / "outside.png").string();
    // The picture really exists one level above the test folder, so the climbing name is turned
    // down for where it points and not because nothing is there.
    writePngPixels("../outside-of-folder.png", Bytes(4 * 4 * 4, 255), 4, 4);
    for (const std::string& name : {outside, std::string("../outside-of-folder.png")})
    {
        CcbiDocument document;
        document.root =
            ccbiNode("CCSprite", {{ccbi::SpriteFrame, "displayFrame", ccbi::spriteFrame("", name)}});
        ::testing::internal::CaptureStdout();
        Node* sprite = read(document);
        const std::string log = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, sprite) << name;
        // The sprite itself is still made; only its frame is left out, which shows as a size of
        // zero.
        EXPECT_EQ(Size::ZERO, sprite->getContentSize()) << name;
        EXPECT_NE(std::string::npos, log.find("outside the resource folders")) << name;
    }
    CcbiDocument inside;
    inside.root =
        ccbiNode("CCSprite", {{ccbi::SpriteFrame, "displayFrame", ccbi::spriteFrame("", "inside.png")}});
    Node* sprite = read(inside);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(Size(4, 4), sprite->getContentSize());

    CcbiDocument self;
    // Reading this file asks for the same file again without end. The whole read must fail, not
    // just the property that holds the name.
    self.root = ccbiNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text("self.ccbi")}});
    writeDocument("self.ccbi", self);
    EXPECT_EQ(nullptr, newReader()->readNodeGraphFromFile("self"));

    CcbiNode deep = ccbiNode("CCNode");
    // Wraps the node 300 times, which gives 301 levels inside a single document. This reaches the
    // limit on depth without nested files.
    for (int level = 0; level < 300; ++level)
        deep = ccbiNode("CCNode", {}, {deep});
    CcbiDocument tooDeep;
    tooDeep.root = deep;
    EXPECT_EQ(nullptr, read(tooDeep));

    CcbiDocument missing;
    missing.root =
        ccbiNode("CCNode", {}, {ccbiNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text("none.ccbi")}})});
    ::testing::internal::CaptureStdout();
    Node* withHolder = read(missing);
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find("\"none.ccbi\" is not found"));
    ASSERT_NE(nullptr, withHolder) << "a nested document that cannot be read fails its property only";
    // With nothing to put in its place, the holder stays in the graph. In a successful read the
    // nested root replaces it.
    EXPECT_NE(nullptr, dynamic_cast<builder::CCBFile*>(withHolder->getChildren().at(0)));
}

TEST_F(CCBReaderTest, FontAndSoundNamesNamingFilesOutsideTheFoldersAreRefusedAndFamiliesStay)
{
    const std::string outsideFolder = (folder.parent_path() / "beside-the-folder").string();
    std::filesystem::create_directories(outsideFolder);
    // Writes each file both beside the folder and inside it. A name that is refused therefore
    // points to a file that exists, and the only difference between the cases is the location.
    for (const std::string file : {"font.ttf", "sound.wav"})
    {
        std::ofstream(outsideFolder + "/" + file) << "bytes";
        std::filesystem::create_directories(folder / "inside");
        std::ofstream(pathOf("inside/" + file)) << "bytes";
    }
    // The same outside folder reached by a relative name, so an absolute path and a climbing one
    // are both tried.
    const std::string climbing = "../" + std::filesystem::path(outsideFolder).filename().string() + "/";
    struct Case
    {
        std::string name;
        bool kept;
    };
    const Case fonts[] = {
        {outsideFolder + "/font.ttf", false}, {climbing + "font.ttf", false}, {"inside/font.ttf", true},
        {"Marker Felt", true},                // a family: no file is opened by that name
        {climbing + "Marker Felt.ttf", true}, // no such file: the family of its stem
    };
    for (const Case& font : fonts)
    {
        CcbiDocument document;
        // Each name goes through two loaders, the label's font name and the button's title font,
        // where the suffix "|1" stands for the normal state. Both must apply the same rule.
        document.root =
            ccbiNode("CCNode", {}, {ccbiNode("CCLabelTTF", {{ccbi::FontTTF, "fontName", ccbi::text(font.name)}}),
                                    ccbiNode("CCControlButton", {{ccbi::FontTTF, "titleTTF|1", ccbi::text(font.name)}})});
        Node* root = read(document);
        ASSERT_NE(nullptr, root) << font.name;
        ASSERT_EQ(2u, root->getChildrenCount()) << font.name;
        auto* label = dynamic_cast<Label*>(root->getChildren().at(0));
        auto* control = dynamic_cast<extension::ControlButton*>(root->getChildren().at(1));
        ASSERT_TRUE(label != nullptr && control != nullptr) << font.name;
        const std::string expected = font.kept ? font.name : "";
        EXPECT_EQ(expected, label->getSystemFontName()) << font.name;
        EXPECT_EQ(expected, control->getTitleTTFForState(extension::Control::State::NORMAL)) << font.name;
    }
    // Sounds are stricter than fonts: a font name without a file may still be a font family, but a
    // sound without a file cannot be played, so "missing.wav" is dropped.
    const Case sounds[] = {
        {outsideFolder + "/sound.wav", false},
        {climbing + "sound.wav", false},
        {"inside/sound.wav", true},
        {"missing.wav", false},
    };
    for (const Case& sound : sounds)
    {
        CcbiDocument document;
        // The last field holds the sound keyframes, each a time and a file name. The empty braces
        // before it mean that the sequence has no callback keyframes.
        document.sequences = {CcbiSequence{1.0f, "A", 0, -1, {}, {{0.0f, sound.name}}}};
        document.root = ccbiNode("CCNode");
        Node* root = read(document);
        ASSERT_NE(nullptr, root) << sound.name;
        builder::CCBSequenceProperty* channel = managerOf(root)->getSequences().at(0)->getSoundChannel();
        ASSERT_NE(nullptr, channel) << sound.name;
        // A sound keyframe stores its values as a list with the file name first. The keyframe
        // itself stays in the channel when the name is refused; only the name is emptied.
        EXPECT_EQ(sound.kept ? sound.name : "", channel->getKeyframes().at(0)->getValue().asValueVector()[0].asString())
            << sound.name;
    }
    // This folder lies beside the test's own folder, so the test removes it itself.
    std::filesystem::remove_all(outsideFolder);
}

TEST_F(CCBReaderTest, NestedNamesLoseOnlyAnExtensionOfTheirLastComponent)
{
    CcbiDocument nested;
    nested.root = ccbiNode("CCSprite");
    writeDocument("ui/part.ccbi", nested);
    writeDocument("ui/v1.2/part.ccbi", nested);
    // The two names below "v1.2" carry a dot in the folder. Cutting at the last dot of the whole
    // name would turn "v1.2/part" into "v1" and miss the file.
    for (const char* name : {"part.ccb", "./part", "v1.2/part", "v1.2/part.ccb"})
    {
        CcbiDocument outer;
        outer.root = ccbiNode("CCNode", {}, {ccbiNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text(name)}})});
        builder::CCBReader* reader = newReader();
        reader->setCCBRootPath("ui/");
        Node* root = read(outer, reader);
        ASSERT_NE(nullptr, root) << name;
        EXPECT_NE(nullptr, dynamic_cast<Sprite*>(root->getChildren().at(0))) << name;
    }
}

TEST_F(CCBReaderTest, DocumentsNamingNestedDocumentsManyTimesOverLoadNothing)
{
    // Each level names the next twice: 2^13 - 2 nested reads of a few bytes each.
    constexpr int kLevels = 13;
    // The leaf that ends the chain. Each file above it holds two CCBFile nodes that name the next
    // level, so the number of reads doubles with each step down while every file stays tiny.
    CcbiDocument last;
    last.root = ccbiNode("CCNode");
    writeDocument("fan/level" + std::to_string(kLevels) + ".ccbi", last);
    for (int level = kLevels - 1; level >= 0; --level)
    {
        const CcbiNode holder =
            ccbiNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text("fan/level" + std::to_string(level + 1))}});
        CcbiDocument document;
        document.root = ccbiNode("CCNode", {}, {holder, holder});
        writeDocument("fan/level" + std::to_string(level) + ".ccbi", document);
    }
    ::testing::internal::CaptureStdout();
    // No file names itself and the chain is only 13 files deep, so neither of those checks can
    // stop this read. The bound on the total number of nested reads has to, and it fails the read
    // as a whole.
    Node* root = newReader()->readNodeGraphFromFile("fan/level0");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, root);
    EXPECT_NE(std::string::npos, log.find("nested documents")) << log.substr(0, 300);
    // Starting two levels further down leaves about a quarter of the reads, which is enough to
    // stay within the bound. It also shows that the failed read does not block the files it went
    // through.
    Node* inner = newReader()->readNodeGraphFromFile("fan/level2");
    ASSERT_NE(nullptr, inner) << "a read of 2^11 - 2 nested documents stays within the bound";
    drainPool();
}

TEST_F(CCBReaderTest, DocumentsNamingALargeDocumentManyTimesOverBuildNothing)
{
    // 64 reads of a document of 1,101 nodes: few reads, but more nodes than one read may build.
    CcbiDocument large;
    // One root and 1,100 children make the 1,101 nodes. The document is written once and
    // multiplied only by being named.
    large.root = ccbiNode("CCNode", {}, std::vector<CcbiNode>(1100, ccbiNode("CCNode")));
    writeDocument("wide/large.ccbi", large);
    for (const char* name : {"wide/middle", "wide/top"})
    {
        // Two steps of eight: the top names the middle eight times and the middle names the large
        // document eight times, which gives the 64 reads.
        const std::string named = std::string(name) == "wide/middle" ? "wide/large" : "wide/middle";
        CcbiDocument document;
        document.root = ccbiNode("CCNode", {},
                                 std::vector<CcbiNode>(8, ccbiNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text(named)}})));
        writeDocument(std::string(name) + ".ccbi", document);
    }
    ::testing::internal::CaptureStdout();
    // The message below counts 8 x 1,101 nodes, 8 holders and 1 root for the middle, 8,817 in all.
    // Counted the same way, the top comes to 8 x 8,817 + 8 + 1 = 70,545.
    Node* root = newReader()->readNodeGraphFromFile("wide/top");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, root);
    EXPECT_NE(std::string::npos, log.find("build more than")) << log.substr(0, 300);
    EXPECT_NE(nullptr, newReader()->readNodeGraphFromFile("wide/middle")) << "8,817 nodes stay within the bound";
    drainPool();
}

TEST_F(CCBReaderTest, ASheetNamedByManyDocumentsInManySpellingsIsReadOnceInARead)
{
    // A sheet whose texture is missing reads its whole list each time it is asked for.
    const std::string sheet = writePlist("sheets/s.plist", sheetOf(2, {{"f", format2Frame("{{0,0},{8,8}}")}}, "gone.png"));
    // The folder must exist for the spelling "sheets/d/../s.plist" to lead to the sheet, since the
    // file system walks through d.
    std::filesystem::create_directories(folder / "sheets/d");
    const char* const spellings[] = {"sheets/s.plist", "sheets/./s.plist", "sheets//s.plist", "sheets/d/../s.plist"};
    std::vector<CcbiNode> holders;
    for (int i = 0; i < 4; ++i)
    {
        CcbiDocument nested;
        nested.root = ccbiNode("CCNode", {},
                               {ccbiNode("CCSprite", {{ccbi::SpriteFrame, "displayFrame", ccbi::spriteFrame(spellings[i], "f")}})});
        writeDocument("many/n" + std::to_string(i) + ".ccbi", nested);
        // Each spelling is used twice, once inside a nested document and once directly in the top
        // one. That makes eight requests across five documents for one sheet.
        holders.push_back(ccbiNode("CCBFile", {{ccbi::CCBFile, "ccbFile", ccbi::text("many/n" + std::to_string(i))}}));
        holders.push_back(ccbiNode("CCSprite", {{ccbi::SpriteFrame, "displayFrame", ccbi::spriteFrame(spellings[i], "f")}}));
    }
    CcbiDocument top;
    top.root = ccbiNode("CCNode", {}, holders);
    writeDocument("many/top.ccbi", top);
    // Starts counting only after the sheet has been written, so the writing is not part of the
    // count.
    FileOpenings openings(sheet);
    ::testing::internal::CaptureStdout();
    Node* root = newReader()->readNodeGraphFromFile("many/top");
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, root);
    // One opening for eight requests: the spellings must be recognised as the same file, and the
    // memory of it must be shared between the outer read and the nested ones.
    EXPECT_EQ(1, openings.take());
    drainPool();
}

TEST_F(CCBReaderTest, TheLibraryHoldsTheFourteenLoadersAndKeepsTheFirstOfAName)
{
    builder::NodeLoaderLibrary* library = builder::NodeLoaderLibrary::getInstance();
    EXPECT_EQ(14u, library->size());
    builder::NodeLoader* nodeLoader = library->getNodeLoader("CCNode");
    ASSERT_NE(nullptr, nodeLoader);
    // Compares the exact type, so a loader derived from NodeLoader under this name would fail
    // although it would pass a dynamic_cast.
    EXPECT_EQ(typeid(builder::NodeLoader), typeid(*nodeLoader));
    for (const char* absent : {"CCControl", "CCMenuItem", "CCLabel"})
        EXPECT_EQ(nullptr, library->getNodeLoader(absent)) << absent;

    builder::NodeLoader* first = library->getNodeLoader("CCSprite");
    auto* second = new builder::NodeLoader();
    // The name is already taken, so the library keeps its first loader. The library is shared, and
    // because nothing was stored the test has nothing to undo in it.
    library->registerNodeLoader("CCSprite", second);
    EXPECT_EQ(first, library->getNodeLoader("CCSprite"));
    EXPECT_EQ(1u, second->getReferenceCount()) << "a loader that is not stored is not held";
    second->release();
}

// A game's loader for its own class that makes no node, counting the nodes asked of it.
class NoNodeLoader : public builder::NodeLoader
{
public:
    int asked = 0;

protected:
    Node* createNode(Node* /*parent*/, builder::CCBReader* /*reader*/) override
    {
        // Counts before refusing, so the test can tell a file that was read again from one that
        // was turned away without asking the loader.
        ++asked;
        return nullptr;
    }
};

// A loader that makes no node fails that read, naming the class once, and leaves the file unrefused:
// the same reader reads it again when asked, and a reader whose loader makes nodes reads it whole.
TEST_F(CCBReaderTest, ALoaderThatMakesNoNodeLeavesTheFileToAReaderWhoseLoaderDoes)
{
    CcbiDocument document;
    document.root = ccbiNode("CCNode", {}, {ccbiNode("GameBadge")});
    writeDocument("badge.ccbi", document);
    const auto readerWith = [](builder::NodeLoader* badgeLoader)
    {
        // A library of its own for each reader, so that "GameBadge" never gets into the shared one
        // and the two readers can have different loaders for the same class.
        builder::NodeLoaderLibrary* library = builder::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        library->registerNodeLoader("GameBadge", badgeLoader);
        // Gives up the reference from new; after this the library is the loader's holder.
        badgeLoader->release();
        auto* reader = new builder::CCBReader(library);
        reader->autorelease();
        return reader;
    };
    auto* noNodes = new NoNodeLoader();
    // The helper releases one reference, and the test still reads the counter after the reads, so
    // it needs a second one.
    noNodes->retain();
    builder::CCBReader* failing = readerWith(noNodes);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, failing->readNodeGraphFromFile("badge.ccbi"));
        const std::string log = ::testing::internal::GetCapturedStdout();
        // The message is expected on the first attempt only, while the counter must rise on both.
        // So the second attempt does read the file again and just does not repeat the log line.
        const bool named = log.find("is not used: the loader of the class \"GameBadge\" made no node; no node is "
                                    "made of it; it is read again when next asked for") != std::string::npos;
        EXPECT_EQ(attempt == 0, named) << log;
        EXPECT_EQ(std::string::npos, log.find("not tried again")) << log;
        EXPECT_EQ(attempt + 1, noNodes->asked);
    }
    noNodes->release();
    // The plain NodeLoader makes an ordinary node for the unknown class. The same file now gives a
    // root with one child, so the earlier failures left no mark on it.
    Node* root = readerWith(new builder::NodeLoader())->readNodeGraphFromFile("badge.ccbi");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(1u, root->getChildrenCount());
    drainPool();
}

TEST_F(CCBReaderTest, AnAnimationListNamedAgainIsReadOnceARead)
{
    // The list names a sheet whose texture lies outside the folders, which is logged each time
    // the list is read.
    const std::filesystem::path outside = folder.parent_path() / "outside-ccbi-animations";
    std::filesystem::create_directories(outside);
    // The picture exists, so the log line below comes from its place outside the folder and not
    // from a file that is absent.
    writePng((outside / "far.png").string(), 8, 8);
    writePlist("far.plist", sheetOf(2, {{"far", format2Frame("{{0,0},{8,8}}")}}, "../outside-ccbi-animations/far.png"));
    // The list has no animations at all, only a reference to the sheet. Reading the list is what
    // leads to the log line, which makes the line a counter for the reads.
    writePlist("moves.plist",
               ValueMap{{"animations", Value(ValueMap{})},
                        {"properties", Value(ValueMap{{"format", Value(2)},
                                                      {"spritesheets", Value(ValueVector{Value("far.plist")})}})}});
    std::vector<CcbiNode> sprites(3, ccbiNode("CCSprite", {{ccbi::Animation, "walk", ccbi::animation("moves.plist", "walk")}}));
    CcbiDocument document;
    document.root = ccbiNode("CCNode", {}, sprites);
    ::testing::internal::CaptureStdout();
    // The returned node is of no interest; three sprites name the list, and only the number of log
    // lines is checked.
    read(document);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    const size_t first = logged.find("lies outside");
    ASSERT_NE(std::string::npos, first) << logged;
    // Searching again from just past the first hit finds a second line if there is one. None may
    // follow, although the list was named three times.
    EXPECT_EQ(std::string::npos, logged.find("lies outside", first + 1)) << logged;
    std::filesystem::remove_all(outside);
}

TEST_F(CCBReaderTest, APooledTextCountsAtEachUseAgainstWhatOneReadMayLayOut)
{
    // One cached string of 60,000 bytes given to many labels: up to the budget the read succeeds,
    // one label past it breaks the read, logged.
    const std::string pooled(60000, 'w');
    // The division rounds down, so this many labels of 60,000 bytes fit the budget and one more
    // goes over it. Taking the number from the constant keeps the test right when the budget
    // changes.
    const int fitting = static_cast<int>(TextBudget::kLaidOutBytes / pooled.size());
    for (const int labels : {fitting, fitting + 1})
    {
        std::vector<CcbiNode> children;
        for (int i = 0; i < labels; ++i)
            children.push_back(ccbiNode("CCLabelTTF", {{ccbi::Text, "string", ccbi::text(pooled)}}));
        CcbiDocument document;
        document.root = ccbiNode("CCNode", {}, children);
        ::testing::internal::CaptureStdout();
        Node* root = read(document);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        if (labels == fitting)
        {
            ASSERT_NE(nullptr, root);
            // The last label must carry the whole text, so a read within the budget does not cut
            // anything short.
            EXPECT_EQ(pooled, dynamic_cast<Label*>(root->getChildren().back())->getString());
        }
        else
        {
            EXPECT_EQ(nullptr, root);
            EXPECT_NE(std::string::npos, logged.find("lays out at most")) << logged;
        }
    }
}

TEST_F(CCBReaderTest, APooledStringCountsAtEachUseAgainstWhatOneReadMayTake)
{
    // Member names of 60,000 bytes, one cached string: a few nodes read, more uses than a few
    // times the bytes a read may take break it, logged.
    const std::string pooled(60000, 'm');
    // The number of uses that add up to four times the byte bound. One more goes past it, although
    // the file stores the 60,000 bytes only once and stays small.
    const int fitting = static_cast<int>(4 * builder::CCBReadContext::kMaxNestedBytes / pooled.size());
    for (const int nodes : {10, fitting + 1})
    {
        // The long string is the member name of each node, so it is taken once per node without
        // any label or layout being involved.
        CcbiNode named = ownerOutlet("CCNode", pooled);
        CcbiDocument document;
        document.root = ccbiNode("CCNode", {}, std::vector<CcbiNode>(nodes, named));
        ::testing::internal::CaptureStdout();
        Node* root = read(document);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // Ten nodes use 600,000 bytes and must load without a message. The larger count must give
        // no root and a logged reason.
        EXPECT_EQ(nodes == 10, root != nullptr) << nodes;
        EXPECT_EQ(nodes == 10, logged.find("at most") == std::string::npos) << nodes;
    }
}

TEST_F(CCBReaderTest, TheParticleSystemsOfOneReadHoldABoundedNumberOfParticles)
{
    // Systems of the largest size: as many as the bound holds read, one more breaks the read.
    const CcbiNode large = ccbiNode(
        "CCParticleSystemQuad", {{ccbi::Integer, "totalParticles", ccbi::integer(ParticleSystem::kMaxParticles)}});
    // Both constants come from the particle code, so the loop tests exactly the last number of
    // full-size systems that fits and the first that does not.
    const int fitting = ParticleBudget::kMaxParticlesPerRead / ParticleSystem::kMaxParticles;
    for (const int systems : {fitting, fitting + 1})
    {
        CcbiDocument document;
        document.root = ccbiNode("CCNode", {}, std::vector<CcbiNode>(systems, large));
        ::testing::internal::CaptureStdout();
        Node* root = read(document);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(systems == fitting, root != nullptr) << systems;
        EXPECT_EQ(systems == fitting, logged.find("at most") == std::string::npos) << logged;
    }
}

TEST_F(CCBReaderTest, AParticleSystemPastTheBudgetIsRefusedBeforeItAllocates)
{
    // 20,000 asked make 16,384 held, said once by each system as it allocates them: the system
    // past the bound breaks the read without allocating.
    const CcbiNode large =
        ccbiNode("CCParticleSystemQuad", {{ccbi::Integer, "totalParticles", ccbi::integer(20000)}});
    const int fitting = ParticleBudget::kMaxParticlesPerRead / ParticleSystem::kMaxParticles;
    // Pins the number that the count at the end depends on. 16 systems of 16,384 hold 262,144
    // particles, and the seventeenth is the one to be refused.
    ASSERT_EQ(fitting, 16);
    CcbiDocument document;
    document.root = ccbiNode("CCNode", {}, std::vector<CcbiNode>(fitting + 1, large));
    ::testing::internal::CaptureStdout();
    Node* root = read(document);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(root, nullptr);
    int allocated = 0;
    // Counts the log lines, one for each system that allocated. Sixteen means the budget was
    // checked before the allocation; seventeen would mean it was checked only afterwards.
    for (size_t at = logged.find("20000 particles is outside"); at != std::string::npos;
         at = logged.find("20000 particles is outside", at + 1))
        ++allocated;
    EXPECT_EQ(allocated, fitting) << logged.substr(0, 400);
}

TEST_F(CCBReaderTest, ClassLoadersSetTheirNodesAndTakeOutOfRangeValues)
{
    CcbiDocument document;
    // One child for each loader under test, read back by index below, so the order of this list
    // matters. Several values lie outside their range on purpose, such as alignment 99, direction
    // 7, emitter mode 5 and the blend factors 99999, and none of them may break the read.
    document.root = ccbiNode(
        "CCNode", {},
        {ccbiNode("CCLabelTTF", {{ccbi::FloatScale, "fontSize", ccbi::floatScale(20)},
                                 {ccbi::Size, "dimensions", ccbi::size(100.7f, 40.2f)},
                                 {ccbi::IntegerLabeled, "horizontalAlignment", ccbi::integer(99)}}),
         ccbiNode("CCLabelTTF", {{ccbi::Size, "dimensions", ccbi::size(-5, 1e20f)}}), ccbiNode("CCMenu"),
         ccbiNode("CCScale9Sprite", {{ccbi::Size, "contentSize", ccbi::size(50, 50)}}),
         ccbiNode("CCScrollView", {{ccbi::IntegerLabeled, "direction", ccbi::integer(7)}}),
         ccbiNode("CCParticleSystemQuad", {{ccbi::IntegerLabeled, "emitterMode", ccbi::integer(5)},
                                           {ccbi::BlendFunc, "blendFunc", ccbi::blend(99999, 99999)}}),
         ccbiNode("CCLayerGradient", {{ccbi::Color3, "startColor", ccbi::color3(10, 20, 30)},
                                      {ccbi::Check, "isMouseEnabled", ccbi::check(true)}}),
         ccbiNode("CCLayerColor", {{ccbi::Color3, "color", ccbi::color3(1, 2, 3)},
                                   {ccbi::Byte, "opacity", ccbi::byte(77)}}),
         ccbiNode("CCSprite", {{ccbi::Color3, "color", ccbi::color3(4, 5, 6)}, {ccbi::Byte, "opacity", ccbi::byte(66)}})});
    ::testing::internal::CaptureStdout();
    Node* root = read(document);
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, root);
    // The gradient carries a property that has no effect here, but it is a known name and must be
    // accepted without a log line.
    EXPECT_EQ(std::string::npos, log.find("isMouseEnabled")) << log;
    const auto& children = root->getChildren();
    auto* label = dynamic_cast<Label*>(children.at(0));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(20.0f, label->getSystemFontSize());
    // Label dimensions are whole numbers: 100.7 and 40.2 lose their fractions.
    EXPECT_EQ(100.0f, label->getDimensions().width);
    EXPECT_EQ(40.0f, label->getDimensions().height);
    auto* saturated = dynamic_cast<Label*>(children.at(1));
    // Values beyond the whole-number range stop at its ends instead of wrapping: -5 becomes 0 and
    // 1e20 becomes the largest 32-bit unsigned value, which as a float is rounded to 2^32.
    EXPECT_EQ(0.0f, saturated->getDimensions().width);
    EXPECT_EQ(4294967295.0f, saturated->getDimensions().height);
    EXPECT_EQ(Size::ZERO, children.at(2)->getContentSize());
    EXPECT_EQ(Vec2::ZERO, children.at(3)->getAnchorPoint());
    EXPECT_NE(nullptr, dynamic_cast<extension::ScrollView*>(children.at(4)));
    EXPECT_NE(nullptr, dynamic_cast<ParticleSystemQuad*>(children.at(5)));
    EXPECT_EQ(Color3B(10, 20, 30), dynamic_cast<LayerGradient*>(children.at(6))->getStartColor());
    EXPECT_EQ(77, children.at(7)->getOpacity());
    ASSERT_NE(nullptr, dynamic_cast<Sprite*>(children.at(8)));
    EXPECT_EQ(Color3B(4, 5, 6), children.at(8)->getColor());
    EXPECT_EQ(66, children.at(8)->getOpacity());
    // Drawing the graph as well makes sure that the nodes with odd values can be shown and not
    // only read.
    show(root);
}

TEST_F(CCBReaderTest, AReaderReadTwiceStartsAfresh)
{
    CcbiNode outlet = ownerOutlet("CCNode", "thing");
    CcbiDocument document;
    document.jsControlled = true;
    document.sequences.push_back(CcbiSequence{1.0f, "Only", 0});
    document.root = ccbiNode("CCNode", {}, {outlet});
    builder::CCBReader* reader = newReader();
    Node* first = read(document, reader);
    // The first graph is still waiting in the autorelease pool, so both managers are alive when
    // they are compared and cannot share an address by chance.
    Node* second = read(document, reader);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // A reader that kept its lists between reads would report two outlets and two managers here,
    // the first of each belonging to the earlier graph.
    EXPECT_EQ(1u, reader->getOwnerOutletNames().size());
    EXPECT_EQ(1u, reader->getNodesWithAnimationManagers().size());
    EXPECT_NE(managerOf(first), managerOf(second));
    EXPECT_EQ(1u, managerOf(second)->getSequences().size());
}

TEST_F(CCBReaderTest, AnimationFilesAreFoundBesideTheRootPathThenByTheirName)
{
    writePng("walk-sheet.png", 16, 16);
    writePlist("walk-sheet.plist",
               sheetOf(2, ValueMap{{"walk-1.png", format2Frame("{{0,0},{16,16}}")}}, "walk-sheet.png"));
    // An animation names its frames by their names in the cache, so the sheet has to be loaded
    // before the list can be turned into an animation.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("walk-sheet.plist");
    auto animations = [](const std::string& name)
    {
        const ValueMap animation{{"frames", Value(ValueVector{Value("walk-1.png")})}, {"delay", Value(0.1f)}};
        return ValueMap{{"animations", Value(ValueMap{{name, Value(animation)}})}};
    };
    // Lies at the top of the folder, while the document asks for "anims/walk.plist" under "ui/".
    // Nothing exists at that place yet, so only the bare file name can find this list.
    writePlist("walk.plist", animations("bare"));
    CcbiDocument document;
    document.root =
        ccbiNode("CCNode", {{ccbi::Animation, "walk", ccbi::animation("anims/walk.plist", "bare")}});
    builder::CCBReader* reader = newReader();
    reader->setCCBRootPath("ui/");
    ASSERT_NE(nullptr, read(document, reader));
    EXPECT_NE(nullptr, AnimationCache::getInstance()->getAnimation("bare")) << "by its name when not beside";

    // Both files now exist and hold differently named animations. Finding "beside" in the cache
    // therefore proves that the file next to the root path was taken before the one with the bare
    // name.
    writePlist("ui/anims/walk.plist", animations("beside"));
    document.root.properties[0].value = ccbi::animation("anims/walk.plist", "beside");
    // A fresh reader, so that what the first one learned about the file's place cannot decide the
    // second lookup.
    reader = newReader();
    reader->setCCBRootPath("ui/");
    ASSERT_NE(nullptr, read(document, reader));
    EXPECT_NE(nullptr, AnimationCache::getInstance()->getAnimation("beside"));
}

} // namespace
} // namespace tesmo::test
