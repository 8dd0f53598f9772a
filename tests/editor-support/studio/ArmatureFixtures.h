#pragma once

// Armature exports written by the tests themselves: one tree of members rendered as JSON text or
// as a binary document (".csb"), XML as text, and a dump of the registry to compare loads by.

#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "support/CsbWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{

// One member of an export: objects and arrays of members, numbers (as their text), texts, flags.
struct ExportNode
{
    enum class Kind
    {
        Object,
        Array,
        Number,
        Text,
        Flag,
    };

    Kind kind = Kind::Object;
    std::string key;
    std::string text;
    std::vector<ExportNode> children;

    static ExportNode object(std::string key, std::vector<ExportNode> children)
    {
        return {Kind::Object, std::move(key), {}, std::move(children)};
    }
    static ExportNode array(std::string key, std::vector<ExportNode> children)
    {
        return {Kind::Array, std::move(key), {}, std::move(children)};
    }
    static ExportNode number(std::string key, std::string text) { return {Kind::Number, std::move(key), std::move(text), {}}; }
    static ExportNode string(std::string key, std::string text) { return {Kind::Text, std::move(key), std::move(text), {}}; }
    static ExportNode flag(std::string key, bool value) { return {Kind::Flag, std::move(key), value ? "1" : "0", {}}; }
};

inline std::string jsonOf(const ExportNode& node, bool withKey)
{
    std::string out = withKey ? "\"" + node.key + "\":" : "";
    switch (node.kind)
    {
    case ExportNode::Kind::Object:
    case ExportNode::Kind::Array: {
        const bool object = node.kind == ExportNode::Kind::Object;
        out += object ? "{" : "[";
        for (size_t i = 0; i < node.children.size(); ++i)
            out += (i > 0 ? "," : "") + jsonOf(node.children[i], object);
        out += object ? "}" : "]";
        break;
    }
    case ExportNode::Kind::Number:
        out += node.text;
        break;
    case ExportNode::Kind::Text:
        out += "\"" + node.text + "\"";
        break;
    case ExportNode::Kind::Flag:
        out += node.text == "1" ? "true" : "false";
        break;
    }
    return out;
}

inline std::string jsonOf(const ExportNode& root)
{
    return jsonOf(root, false);
}

// Members of objects become attributes (or objects and arrays named by their key), members of
// arrays free values or unnamed objects.
inline CsbTreeNode csbOf(const ExportNode& node, bool inObject)
{
    switch (node.kind)
    {
    case ExportNode::Kind::Object: {
        std::vector<CsbTreeNode> children;
        for (const ExportNode& child : node.children)
            children.push_back(csbOf(child, true));
        return CsbTreeNode::object(node.key.empty() ? "Member" : node.key, std::move(children));
    }
    case ExportNode::Kind::Array: {
        std::vector<CsbTreeNode> children;
        for (const ExportNode& child : node.children)
            children.push_back(csbOf(child, false));
        return CsbTreeNode::array(node.key, std::move(children));
    }
    default: {
        const char type = node.kind == ExportNode::Kind::Number ? 'T'
                          : node.kind == ExportNode::Kind::Text ? 'S'
                          : node.text == "1"                     ? 'P'
                                                                 : 'O';
        if (inObject)
            return CsbTreeNode::attribute(node.key, type, node.text);
        return CsbTreeNode::freeValue(node.key, static_cast<uint8_t>(type - 'N'), node.text);
    }
    }
}

inline std::vector<unsigned char> csbFileOf(const ExportNode& root)
{
    const CsbTreeNode tree = csbOf(root, false);
    return CsbWriter(tree).file(false);
}

using EN = ExportNode;

// A frame of the JSON and binary forms at frame index fi, moved to x.
inline ExportNode exportFrame(int frameIndex, const std::string& x, std::vector<ExportNode> extra = {})
{
    std::vector<ExportNode> members{EN::number("x", x), EN::number("y", "2"), EN::number("kX", "0.5"),
                                    EN::number("kY", "0.5"), EN::number("cX", "1"), EN::number("cY", "1"),
                                    EN::number("z", "0"), EN::number("dI", "0"), EN::number("twE", "0"),
                                    EN::number("fi", std::to_string(frameIndex)), EN::string("evt", "")};
    members.insert(members.end(), extra.begin(), extra.end());
    return EN::object("", std::move(members));
}

// The armature "name" of export version "version" with two bones, its animation of the listed
// movements (one track per bone, two frames each) and one texture with a contour; its sheets are
// listed under "config_file_path".
inline ExportNode heroExport(const std::string& name, const std::vector<std::string>& movements,
                             const std::string& version = "0.5", const std::string& contentScale = "1",
                             const std::vector<std::string>& sheets = {})
{
    auto bone = [](const std::string& boneName, const std::string& parent) {
        return EN::object(
            "", {EN::number("x", "3"), EN::number("y", "4"), EN::number("z", "1"), EN::number("kX", "0"),
                 EN::number("kY", "0"), EN::number("cX", "1"), EN::number("cY", "1"), EN::string("name", boneName),
                 EN::string("parent", parent),
                 EN::array("display_data",
                           {EN::object("", {EN::string("name", boneName + ".png"), EN::number("displayType", "0"),
                                            EN::array("skin_data", {EN::object("", {EN::number("x", "5"),
                                                                                    EN::number("y", "6")})})})})});
    };
    std::vector<ExportNode> movementNodes;
    for (const std::string& movement : movements)
    {
        std::vector<ExportNode> tracks;
        for (const char* boneName : {"body", "arm"})
            tracks.push_back(EN::object(
                "", {EN::string("name", boneName), EN::number("dl", "0"),
                     EN::array("frame_data", {exportFrame(0, "1"), exportFrame(10, "7")})}));
        movementNodes.push_back(EN::object("", {EN::string("name", movement), EN::number("dr", "10"),
                                                EN::number("to", "2"), EN::number("drTW", "10"),
                                                EN::flag("lp", true), EN::number("twE", "0"),
                                                EN::number("sc", "1"), EN::array("mov_bone_data", tracks)}));
    }
    std::vector<ExportNode> sheetNodes;
    for (const std::string& sheet : sheets)
        sheetNodes.push_back(EN::string("", sheet));
    return EN::object(
        "",
        {EN::number("content_scale", contentScale),
         EN::array("armature_data",
                   {EN::object("", {EN::string("__type", "ArmatureData"), EN::number("version", version),
                                    EN::string("name", name),
                                    EN::array("bone_data", {bone("body", ""), bone("arm", "body")})})}),
         EN::array("animation_data", {EN::object("", {EN::string("name", name), EN::array("mov_data", movementNodes)})}),
         EN::array("texture_data",
                   {EN::object("", {EN::string("name", name + "_arm"), EN::number("width", "20"),
                                    EN::number("height", "40"), EN::number("pX", "0.5"), EN::number("pY", "0.25"),
                                    EN::array("contour_data",
                                              {EN::object("", {EN::array("vertex",
                                                                         {EN::object("", {EN::number("x", "1"),
                                                                                          EN::number("y", "2")}),
                                                                          EN::object("", {EN::number("x", "3"),
                                                                                          EN::number("y", "4")})})})})})}),
         EN::array("config_file_path", sheetNodes)});
}

// Everything the registry holds, one line per fact, sorted: loads compare by it.
inline std::string registryDump()
{
    using namespace studio;
    std::vector<std::string> lines;
    auto add = [&lines](const std::string& line) { lines.push_back(line); };
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    auto state = [&number](const BaseData& data) {
        return number(data.x) + "," + number(data.y) + " z" + std::to_string(data.zOrder) + " k" +
               number(data.skewX) + "," + number(data.skewY) + " c" + number(data.scaleX) + "," +
               number(data.scaleY) + (data.isUseColorInfo ? " rgba" + std::to_string(data.r) + "," +
                                                                std::to_string(data.g) + "," + std::to_string(data.b) +
                                                                "," + std::to_string(data.a)
                                                          : "");
    };
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    for (const auto& [key, armature] : manager->getArmatureDatas())
    {
        add("armature " + key + " " + armature->name + " v" + number(armature->dataVersion));
        for (const auto& [boneName, bone] : armature->boneDataDic)
        {
            add("bone " + key + "/" + boneName + " parent " + bone->parentName + " " + state(*bone));
            for (DisplayData* display : bone->displayDataList)
            {
                std::string line = "display " + key + "/" + boneName + " " + std::to_string(display->displayType) +
                                   " " + display->displayName;
                if (auto* sprite = dynamic_cast<SpriteDisplayData*>(display))
                    line += " skin " + state(sprite->skinData);
                add(line);
            }
        }
    }
    for (const auto& [key, animation] : manager->getAnimationDatas())
    {
        std::string names;
        for (const std::string& name : animation->movementNames)
            names += " " + name;
        add("animation " + key + names);
        for (const auto& [movementName, movement] : animation->movementDataDic)
        {
            add("movement " + key + "/" + movementName + " dr" + std::to_string(movement->duration) + " to" +
                std::to_string(movement->durationTo) + " tw" + std::to_string(movement->durationTween) + " lp" +
                std::to_string(movement->loop) + " sc" + number(movement->scale) + " e" +
                std::to_string(movement->tweenEasing));
            for (const auto& [trackName, track] : movement->movBoneDataDic)
            {
                add("track " + key + "/" + movementName + "/" + trackName + " dl" + number(track->delay) + " sc" +
                    number(track->scale) + " dr" + number(track->duration));
                for (FrameData* frame : track->frameList)
                    add("frame " + key + "/" + movementName + "/" + trackName + " @" + std::to_string(frame->frameID) +
                        " d" + std::to_string(frame->duration) + " " + state(*frame) + " i" +
                        std::to_string(frame->displayIndex) + " e" + std::to_string(frame->tweenEasing) + " t" +
                        std::to_string(frame->isTween) + " b" + std::to_string(frame->blendFunc.src) + "," +
                        std::to_string(frame->blendFunc.dst) + " p" + std::to_string(frame->easingParamNumber) +
                        " '" + frame->strEvent + "'");
            }
        }
    }
    for (const auto& [key, texture] : manager->getTextureDatas())
    {
        std::string line = "texture " + key + " " + texture->name + " " + number(texture->width) + "x" +
                           number(texture->height) + " pivot " + number(texture->pivotX) + "," + number(texture->pivotY);
        for (ContourData* contour : texture->contourDataList)
        {
            line += " |";
            for (const Vec2& vertex : contour->vertexList)
                line += " " + number(vertex.x) + "," + number(vertex.y);
        }
        add(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// A Director with a view and a resource folder of its own; the registry and loader start empty
// and are destroyed after each test.
class ArmatureFiles : public SpriteResources
{
protected:
    void SetUp() override
    {
        SpriteResources::SetUp();
        studio::ArmatureDataManager::destroyInstance();
    }

    void TearDown() override
    {
        studio::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        SpriteResources::TearDown();
    }

    std::string writeText(const std::string& name, const std::string& text)
    {
        const std::string path = pathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = pathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // A sheet "name.plist" with one 8 x 8 frame "name_frame" over "name.png".
    void writeSheet(const std::string& name)
    {
        writePng(name + ".png", 8, 8);
        writePlist(name + ".plist", sheetOf(2, {{name + "_frame", format2Frame("{{0,0},{8,8}}")}}));
    }

    static studio::ArmatureDataManager* manager() { return studio::ArmatureDataManager::getInstance(); }
};

} // namespace tesmo::test
