#pragma once

// Scenes the reader tests write: a resource folder of their own with a GL view for the render
// components, and helpers for JSON and binary scene files.

#include "editor-support/studio/ActionFixtures.h"
#include "editor-support/studio/SceneReader.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "support/CsbWriter.h"
#include "ui/UiImageFixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tesmo::test
{

class SceneTest : public UiImageTest
{
protected:
    void TearDown() override
    {
        std::filesystem::remove_all(outsideFolder());
        UiImageTest::TearDown();
    }

    // A folder beside the resource folder and outside every readable one; from the resource folder
    // its files are "../" + outsideName() + "/" + the file.
    std::filesystem::path outsideFolder() const
    {
        return imageFolder.parent_path() / outsideName();
    }
    std::string outsideName() const { return imageFolder.filename().string() + "-outside"; }

    // Writes the text into the outside folder; returns the file's absolute path.
    std::string writeOutside(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(outsideFolder());
        const std::filesystem::path path = outsideFolder() / name;
        std::ofstream(path.string(), std::ios::binary) << text;
        return path.string();
    }

    std::string writeText(const std::string& name, const std::string& text)
    {
        std::ofstream((imageFolder / name).string(), std::ios::binary) << text;
        return name;
    }

    std::string writeCsb(const std::string& name, const CsbTreeNode& tree)
    {
        std::vector<unsigned char> bytes = CsbWriter(tree).file(false);
        // The exporter's version text starts the header; a file starting with a zero byte is refused.
        const std::string version = "1.0.0.0";
        std::copy(version.begin(), version.end(), bytes.begin());
        std::ofstream((imageFolder / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return name;
    }
};

// A scene test whose scenes may show armatures: it starts with no armature data and leaves no
// scene reader or armature data behind.
class ArmatureSceneTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        studio::ArmatureDataManager::destroyInstance();
    }

    void TearDown() override
    {
        studio::SceneReader::destroyInstance();
        studio::ArmatureDataManager::destroyInstance();
        SceneTest::TearDown();
    }
};

// A JSON component.
inline std::string jsonComponent(const std::string& className, const std::string& path, int resourceType = 0,
                                 const std::string& extra = "")
{
    return "{\"classname\": \"" + className + "\", \"name\": \"" + className + "-name\", \"fileData\": {\"path\": \"" +
           path + "\", \"resourceType\": " + std::to_string(resourceType) + "}" + extra + "}";
}

// A JSON game object.
inline std::string jsonObject(const std::string& members, const std::string& components = "",
                              const std::string& children = "")
{
    return "{\"classname\": \"CCNode\"" + members + ", \"components\": [" + components + "], \"gameobjects\": [" +
           children + "]}";
}

// A binary component: children 1 "classname", 2 "name", then "fileData" at its position.
inline CsbTreeNode csbComponent(const std::string& className, const std::string& path, int fileDataPosition,
                                std::vector<CsbTreeNode> after = {})
{
    std::vector<CsbTreeNode> children = {csbText("__type", "component"), csbText("classname", className),
                                         csbText("name", className + "-name")};
    while (static_cast<int>(children.size()) < fileDataPosition)
        children.push_back(csbText("pad" + std::to_string(children.size()), ""));
    children.push_back(CsbTreeNode::object(
        "FileData", {csbText("path", path), csbText("plistFile", ""), csbNumber("resourceType", "0")}, "fileData"));
    for (CsbTreeNode& node : after)
        children.push_back(std::move(node));
    return CsbTreeNode::object("Component", std::move(children));
}

// A binary game object: its properties from child 2, its children at 12 and components at 13.
inline CsbTreeNode csbGameObject(std::vector<CsbTreeNode> properties, std::vector<CsbTreeNode> components,
                                 std::vector<CsbTreeNode> children)
{
    std::vector<CsbTreeNode> fields = {csbText("__type", "object"), csbText("classname", "CCNode")};
    for (CsbTreeNode& property : properties)
        fields.push_back(std::move(property));
    while (fields.size() < 12)
        fields.push_back(csbText("pad" + std::to_string(fields.size()), ""));
    fields.push_back(CsbTreeNode::array("gameobjects", std::move(children)));
    fields.push_back(CsbTreeNode::array("components", std::move(components)));
    return CsbTreeNode::object("GameObject", std::move(fields));
}

// A binary scene: the root's properties, its objects at 11, triggers at 13 and components at 15.
inline CsbTreeNode csbScene(std::vector<CsbTreeNode> rootProperties, std::vector<CsbTreeNode> objects,
                            std::vector<CsbTreeNode> rootComponents, std::vector<CsbTreeNode> triggers = {})
{
    std::vector<CsbTreeNode> fields = std::move(rootProperties);
    while (fields.size() < 11)
        fields.push_back(csbText("pad" + std::to_string(fields.size()), ""));
    fields.push_back(CsbTreeNode::array("gameobjects", std::move(objects)));
    fields.push_back(csbText("pad12", ""));
    fields.push_back(CsbTreeNode::array("Triggers", std::move(triggers)));
    fields.push_back(csbText("pad14", ""));
    fields.push_back(CsbTreeNode::array("components", std::move(rootComponents)));
    return CsbTreeNode::object("Scene", std::move(fields));
}

} // namespace tesmo::test
