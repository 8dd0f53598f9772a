#pragma once

// Shared helpers of the UI action tests: widget trees built in code, JSON and binary action
// lists written by the tests, and a way to run frames.

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scheduler.h"
#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/StudioJson.h"
#include "support/CsbWriter.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tesmo::test
{

// A root widget holding one child per action tag, running as if on stage so that its actions
// step with the scheduler.
class ActionWidgetTree
{
public:
    explicit ActionWidgetTree(std::initializer_list<int> tags)
    {
        // The widgets' own pool, so that once the tree is let go they die at once.
        AutoreleasePool pool("action widget tree");
        _root = ui::Widget::create();
        _root->retain();
        for (const int tag : tags)
        {
            ui::Widget* child = ui::Widget::create();
            child->setActionTag(tag);
            _root->addChild(child);
        }
        _root->onEnter();
    }
    ~ActionWidgetTree() { drop(); }
    ActionWidgetTree(const ActionWidgetTree&) = delete;
    ActionWidgetTree& operator=(const ActionWidgetTree&) = delete;

    ui::Widget* root() const { return _root; }
    ui::Widget* child(size_t index) const
    {
        return static_cast<ui::Widget*>(_root->getChildren().at(index));
    }
    // Takes the tree off stage and lets it go: its widgets die.
    void drop()
    {
        if (_root == nullptr)
            return;
        _root->onExit();
        _root->cleanup();
        _root->release();
        _root = nullptr;
    }

private:
    ui::Widget* _root = nullptr;
};

// Frames of dt seconds, each with its own autorelease pool drained at its end, as the main loop
// drains one.
inline void stepFrames(int count, float dt = 0.1f)
{
    for (int i = 0; i < count; ++i)
    {
        AutoreleasePool pool("frame");
        Director::getInstance()->getScheduler()->update(dt);
    }
}

// A parsed JSON text; the test fails when it does not parse.
inline std::unique_ptr<rapidjson::Document> parsedJson(const std::string& text)
{
    auto document = std::make_unique<rapidjson::Document>();
    EXPECT_TRUE(studio::parseStudioJson(*document, text.data(), text.size())) << text;
    return document;
}

// An opened binary document that keeps its bytes.
class LoadedCsb
{
public:
    explicit LoadedCsb(const CsbTreeNode& tree) : _bytes(CsbWriter(tree).file(false))
    {
        EXPECT_TRUE(_loader.ReadCsbBuff(_bytes.data(), _bytes.size()));
    }
    studio::CsbLoader* loader() { return &_loader; }
    const studio::stExpCsbNode* root() const { return _loader.GetRootNode(); }

private:
    std::vector<unsigned char> _bytes;
    studio::CsbLoader _loader;
};

using CsbNode = CsbTreeNode;

// An attribute holding a number's text.
inline CsbNode csbNumber(const std::string& key, const std::string& value)
{
    return CsbNode::attribute(key, 'T', value);
}

inline CsbNode csbText(const std::string& key, const std::string& value)
{
    return CsbNode::attribute(key, 'S', value);
}

// An attribute holding a list of objects or values.
inline CsbNode csbList(const std::string& key, std::vector<CsbNode> children)
{
    return CsbNode::attribute(key, 'R', "", std::move(children));
}

inline CsbNode csbObject(std::vector<CsbNode> children, const std::string& className = "Entry")
{
    return CsbNode::object(className, std::move(children));
}

} // namespace tesmo::test
