#pragma once

#include "core/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace tesmo::test
{

// A node that counts the cascades reaching it.
class CascadeCounter : public Node
{
public:
    static CascadeCounter* create()
    {
        auto* node = new CascadeCounter();
        node->init();
        node->autorelease();
        return node;
    }
    void updateDisplayedColor(const Color3B& parentColor) override
    {
        ++colours;
        Node::updateDisplayedColor(parentColor);
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override
    {
        ++opacities;
        Node::updateDisplayedOpacity(parentOpacity);
    }
    int colours = 0;
    int opacities = 0;
};

// Fills a cascading parent through `add` and expects each child to have taken the cascade once,
// at its own insertion, and every added node to show what recomputing the whole tree shows.
inline void expectFillCascadesIntoEachChildAlone(Node* parent, const std::function<void(Node*)>& add)
{
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setColor(Color3B(200, 100, 50));
    parent->setOpacity(100);

    std::vector<CascadeCounter*> children;
    for (int i = 0; i < 30; ++i)
    {
        CascadeCounter* child = CascadeCounter::create();
        child->setColor(Color3B(255, 128, 10));
        child->setOpacity(200);
        child->colours = child->opacities = 0;
        add(child);
        children.push_back(child);
    }
    // A child bringing a cascading subtree of its own.
    Node* group = Node::create();
    group->setCascadeColorEnabled(true);
    group->setCascadeOpacityEnabled(true);
    group->addChild(Node::create());
    add(group);

    for (CascadeCounter* child : children)
    {
        EXPECT_EQ(1, child->colours) << "siblings added later leave it alone";
        EXPECT_EQ(1, child->opacities);
    }

    // The added nodes and their subtrees; the parent's own parts may follow rules of their own.
    std::vector<Node*> below(children.begin(), children.end());
    below.push_back(group);
    below.push_back(group->getChildren().at(0));
    std::vector<std::pair<Color3B, uint8_t>> shown;
    for (Node* node : below)
        shown.emplace_back(node->getDisplayedColor(), node->getDisplayedOpacity());
    parent->updateCascadeColor();
    parent->updateCascadeOpacity();
    for (size_t i = 0; i < below.size(); ++i)
    {
        EXPECT_EQ(shown[i].first, below[i]->getDisplayedColor()) << "node " << i;
        EXPECT_EQ(shown[i].second, below[i]->getDisplayedOpacity()) << "node " << i;
    }
}

} // namespace tesmo::test
