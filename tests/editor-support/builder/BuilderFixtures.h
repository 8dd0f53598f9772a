#pragma once

// Shared helpers of the Builder document tests: a Director with a view and a resource folder,
// documents written by the test-side writer, and reads through a reader with the default loaders.

#include "actions/ActionManager.h"
#include "core/Data.h"
#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBReader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "support/CcbiWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tesmo::test
{

inline std::shared_ptr<Data> dataOf(const std::vector<uint8_t>& bytes)
{
    auto data = std::make_shared<Data>();
    data->copy(bytes.data(), static_cast<int32_t>(bytes.size()));
    return data;
}

// A node record of the class with the properties given.
inline CcbiNode ccbiNode(const std::string& className, std::vector<CcbiProperty> properties = {},
                         std::vector<CcbiNode> children = {})
{
    CcbiNode node;
    node.className = className;
    node.properties = std::move(properties);
    node.children = std::move(children);
    return node;
}

class BuilderTest : public SpriteResources
{
protected:
    // A reader with the shared library, autoreleased.
    static builder::CCBReader* newReader()
    {
        auto* reader = new builder::CCBReader(builder::NodeLoaderLibrary::getInstance());
        reader->autorelease();
        return reader;
    }

    Node* read(const std::vector<uint8_t>& bytes, builder::CCBReader* reader = nullptr, Ref* owner = nullptr)
    {
        if (reader == nullptr)
            reader = newReader();
        lastReader = reader;
        return reader->readNodeGraphFromData(dataOf(bytes), owner, Size(480, 320));
    }

    Node* read(const CcbiDocument& document, builder::CCBReader* reader = nullptr, Ref* owner = nullptr)
    {
        return read(document.encode(), reader, owner);
    }

    // Writes the document into the resource folder under the name.
    void writeDocument(const std::string& name, const CcbiDocument& document)
    {
        std::filesystem::create_directories((folder / name).parent_path());
        ASSERT_TRUE(writeCcbiFile(pathOf(name), document.encode()));
    }

    static builder::CCBAnimationManager* managerOf(Node* node)
    {
        return node != nullptr ? dynamic_cast<builder::CCBAnimationManager*>(node->getUserObject()) : nullptr;
    }

    // Makes the node run (its actions step) as a scene would; leave() undoes it.
    static void enter(Node* node)
    {
        node->retain();
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
    static void leave(Node* node)
    {
        node->onExit();
        node->cleanup();
        node->release();
    }

    // Advances the actions by dt seconds in steps of at most 1/60 s.
    void advance(float seconds)
    {
        while (seconds > 0.0f)
        {
            const float step = std::min(seconds, 1.0f / 60.0f);
            director->getActionManager()->update(step);
            seconds -= step;
        }
    }

    builder::CCBReader* lastReader = nullptr;
};

} // namespace tesmo::test
