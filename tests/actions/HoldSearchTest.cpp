#include "actions/HoldSearch.h"
#include "actions/StrongHolds.h"
#include "core/Node.h"
#include "core/PoolManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesmo::test
{
namespace
{

// How many objects the loop checks looked into: each is listed once per visit to every holder kind.
size_t g_objectsLookedInto = 0;

void countLookedInto(const Ref* /*holder*/, std::vector<const Ref*>& /*held*/)
{
    ++g_objectsLookedInto;
}

[[maybe_unused]] const bool kCounting = StrongHolds::addHolderKind(&countLookedInto);

class HoldSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HoldSearch::forgetProof();
        g_objectsLookedInto = 0;
    }
    void TearDown() override
    {
        for (Node* node : unlinkAfter)
            node->setUserObject(nullptr);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A parent with count children, all autoreleased.
    Node* family(int count, std::vector<Node*>* children = nullptr)
    {
        Node* parent = Node::create();
        for (int i = 0; i < count; ++i)
        {
            Node* child = Node::create();
            parent->addChild(child);
            unlinkAfter.push_back(child);
            if (children != nullptr)
                children->push_back(child);
        }
        return parent;
    }

    std::vector<Node*> unlinkAfter;
};

constexpr int kLinks = 1000;

// Each link's check looks into a few objects, not the whole panel: n links onto an n-node panel
// cost O(n) in all (a walk of the panel per link would look into n * n).
TEST_F(HoldSearchTest, SpritesKeepingOnePanelLookIntoItOnce)
{
    for (const bool marked : {false, true})
    {
        SCOPED_TRACE(marked ? "sprites linked before" : "fresh sprites");
        HoldSearch::forgetProof();
        Node* panel = family(kLinks);
        std::vector<Node*> sprites;
        family(kLinks, &sprites);
        for (Node* sprite : sprites)
        {
            if (marked)
                sprite->markLinked(); // as a sprite that ran an action is
        }
        g_objectsLookedInto = 0;
        for (Node* sprite : sprites)
            sprite->setUserObject(panel);
        for (Node* sprite : sprites)
            EXPECT_EQ(panel, sprite->getUserObject());
        // The panel and its children once, at most, and nothing per sprite.
        EXPECT_LE(g_objectsLookedInto, static_cast<size_t>(kLinks) + 1);
        for (Node* sprite : sprites)
            sprite->setUserObject(nullptr);
    }
}

TEST_F(HoldSearchTest, ChildrenAskingToKeepTheirParentAreRefusedAtOnce)
{
    std::vector<Node*> children;
    Node* parent = family(kLinks, &children);
    for (Node* child : children)
    {
        child->markLinked();
        child->setUserObject(parent);
        EXPECT_EQ(nullptr, child->getUserObject());
    }
    EXPECT_EQ(0u, g_objectsLookedInto);
}

TEST_F(HoldSearchTest, SiblingChainsEitherWayLookIntoFewObjectsPerLink)
{
    std::vector<Node*> backward;
    family(kLinks, &backward);
    for (size_t i = 1; i < backward.size(); ++i)
        backward[i]->setUserObject(backward[i - 1]);
    std::vector<Node*> forward;
    family(kLinks, &forward);
    for (size_t i = 0; i + 1 < forward.size(); ++i)
        forward[i]->setUserObject(forward[i + 1]);
    EXPECT_EQ(backward[0], backward[1]->getUserObject());
    EXPECT_EQ(forward[kLinks - 1], forward[kLinks - 2]->getUserObject());
    EXPECT_LE(g_objectsLookedInto, 2u * kLinks);
    // Closing either chain into a loop is still refused.
    backward[0]->setUserObject(backward[kLinks - 1]);
    forward[kLinks - 1]->setUserObject(forward[0]);
    EXPECT_EQ(nullptr, backward[0]->getUserObject());
    EXPECT_EQ(nullptr, forward[kLinks - 1]->getUserObject());
}

// What a walk of the panel proved no longer stands once the panel holds more: a child adopted
// (no link marked) or a link made from inside it. Every node is marked first, so that only the
// proof could answer for them.
TEST_F(HoldSearchTest, AProofEndsWhenWhatItCoversHoldsMore)
{
    struct Case
    {
        const char* name;
        void (*growPanel)(Node* panel, Node* inside, Node* newcomer);
    };
    const Case cases[] = {
        {"a child adopted", [](Node* panel, Node*, Node* newcomer) { panel->addChild(newcomer); }},
        {"a link from inside", [](Node*, Node* inside, Node* newcomer) { inside->setUserObject(newcomer); }},
    };
    for (const Case& c : cases)
    {
        std::vector<Node*> inside;
        Node* panel = family(2, &inside);
        Node* sprite = Node::create();
        Node* newcomer = Node::create();
        unlinkAfter.push_back(newcomer);
        for (Node* node : {panel, inside[0], inside[1], sprite, newcomer})
            node->markLinked();
        sprite->setUserObject(panel); // proves what the panel reaches
        ASSERT_EQ(panel, sprite->getUserObject()) << c.name;
        c.growPanel(panel, inside[0], newcomer);
        newcomer->setUserObject(panel);
        EXPECT_EQ(nullptr, newcomer->getUserObject()) << c.name;
        sprite->setUserObject(nullptr);
        inside[0]->setUserObject(nullptr);
    }
}

// Links from outside what was proved leave the proof standing, and links undone since never make
// it refuse a link that closes no loop.
TEST_F(HoldSearchTest, AProofOutlivesLinksOutsideItAndUndoneLinks)
{
    std::vector<Node*> inside;
    Node* panel = family(3, &inside);
    std::vector<Node*> sprites;
    family(3, &sprites);
    for (Node* sprite : sprites)
        sprite->markLinked();
    sprites[0]->setUserObject(panel);
    inside[0]->setUserObject(sprites[1]); // the panel now reaches the second sprite
    ASSERT_EQ(sprites[1], inside[0]->getUserObject());
    sprites[1]->setUserObject(panel);
    EXPECT_EQ(nullptr, sprites[1]->getUserObject());
    inside[0]->setUserObject(nullptr);
    sprites[1]->setUserObject(panel);
    EXPECT_EQ(panel, sprites[1]->getUserObject()) << "the link undone closes no loop any more";
    sprites[2]->setUserObject(panel);
    EXPECT_EQ(panel, sprites[2]->getUserObject());
    for (Node* sprite : sprites)
        sprite->setUserObject(nullptr);
}

} // namespace
} // namespace tesmo::test
