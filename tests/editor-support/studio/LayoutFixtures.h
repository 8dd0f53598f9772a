#pragma once

// Shared helpers of the layout tests: a Director with a resource folder that the tests write their
// layouts, images and sheets into, and the binary form of any JSON layout.

#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/StudioJson.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "support/CsbOfJson.h"
#include "support/CsbWriter.h"
#include "ui/Widget.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{

// The binary document of a JSON layout text.
inline std::vector<unsigned char> csbOfJson(const std::string& json, bool compressed = false)
{
    std::vector<unsigned char> file = csbFileOfJson(json, compressed);
    EXPECT_FALSE(file.empty()) << json;
    return file;
}

enum class LayoutForm
{
    Json,
    Binary,
};

inline const char* formName(LayoutForm form)
{
    return form == LayoutForm::Json ? "JSON" : "binary";
}

// A test with a Director, a view and a resource folder (a search path); the shared GUI reader is
// made anew for each test.
class LayoutTest : public SpriteResources
{
protected:
    void SetUp() override
    {
        SpriteResources::SetUp();
        studio::GUIReader::destroyInstance();
    }

    void TearDown() override
    {
        studio::GUIReader::destroyInstance();
        SpriteResources::TearDown();
    }

    void writeFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        writeFile(name, std::string(bytes.begin(), bytes.end()));
    }

    // Shows the node alone in a running scene, in place of any scene shown before, and draws two
    // frames.
    void showAlone(Node* root)
    {
        if (director->getRunningScene() == nullptr)
        {
            show(root);
            return;
        }
        Scene* scene = Scene::create();
        scene->addChild(root);
        director->replaceScene(scene);
        pass();
        pass();
    }

    // The layout in the form, written under name (a ".json" or ".csb" name), read back.
    ui::Widget* loadLayout(LayoutForm form, const std::string& name, const std::string& json)
    {
        studio::GUIReader* reader = studio::GUIReader::getInstance();
        if (form == LayoutForm::Json)
        {
            writeFile(name, json);
            return reader->widgetFromJsonFile(name.c_str());
        }
        writeFile(name, csbOfJson(json));
        return reader->widgetFromBinaryFile(name.c_str());
    }

    // The layout as ui/a.json or ui/a.csb.
    ui::Widget* load(LayoutForm form, const std::string& json)
    {
        return loadLayout(form, form == LayoutForm::Json ? "ui/a.json" : "ui/a.csb", json);
    }
};

// The widgets of a tree, its root included.
inline size_t widgetsIn(Node* root)
{
    size_t count = 0;
    std::vector<Node*> pending{root};
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        count += dynamic_cast<ui::Widget*>(node) != nullptr ? 1 : 0;
        pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
    }
    return count;
}

// A format-0300 layout document around the widget tree (a JSON object text).
inline std::string layoutOf(const std::string& widgetTree, const std::string& extra = "")
{
    return R"({"version": "1.2.0.0", "designWidth": 480, "designHeight": 320,)" + extra +
           R"( "widgetTree": )" + widgetTree + "}";
}

// A widget node of the class with the options (the members of a JSON object) and children.
inline std::string widgetOf(const std::string& className, const std::string& options = "",
                            const std::string& children = "")
{
    return R"({"classname": ")" + className + R"(", "options": {)" + options + R"(}, "children": [)" + children +
           "]}";
}

} // namespace tesmo::test
