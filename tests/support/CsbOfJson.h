#pragma once

// The binary form of a JSON export, as the editor writes it: every JSON object an object node
// (named by its key), arrays array nodes (objects in them named "node", other values free values),
// and scalars attributes holding their value texts (true is "1", false "0").

#include "support/CsbWriter.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tesmo::test
{

inline std::string csbValueText(const rapidjson::Value& value)
{
    if (value.IsBool())
        return value.GetBool() ? "1" : "0";
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    if (value.IsInt64())
        return std::to_string(value.GetInt64());
    if (value.IsNumber())
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", value.GetDouble());
        return text;
    }
    return "";
}

inline char csbTypeOf(const rapidjson::Value& value)
{
    if (value.IsBool())
        return value.GetBool() ? 'P' : 'O';
    if (value.IsNumber())
        return 'T';
    if (value.IsNull())
        return 'N';
    return 'S';
}

inline std::vector<CsbTreeNode> csbMembersOf(const rapidjson::Value& object);

// The node of one JSON value named key, a child of an object node.
inline CsbTreeNode csbNodeOf(const std::string& key, const rapidjson::Value& value)
{
    if (value.IsObject())
        return CsbTreeNode::object(key, csbMembersOf(value));
    if (value.IsArray())
    {
        std::vector<CsbTreeNode> elements;
        for (const rapidjson::Value& element : value.GetArray())
        {
            if (element.IsObject())
                elements.push_back(CsbTreeNode::object("node", csbMembersOf(element)));
            else
                elements.push_back(CsbTreeNode::freeValue("", 5, csbValueText(element)));
        }
        return CsbTreeNode::array(key, std::move(elements));
    }
    return CsbTreeNode::attribute(key, csbTypeOf(value), csbValueText(value));
}

inline std::vector<CsbTreeNode> csbMembersOf(const rapidjson::Value& object)
{
    std::vector<CsbTreeNode> children;
    if (!object.IsObject())
        return children;
    for (const auto& member : object.GetObject())
        children.push_back(csbNodeOf(member.name.GetString(), member.value));
    return children;
}

// The whole file of a JSON document's root object; empty when the text is no JSON object.
inline std::vector<unsigned char> csbFileOfJson(const std::string& json, bool compressed = false)
{
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject())
        return {};
    return CsbWriter(CsbTreeNode::object("root", csbMembersOf(document))).file(compressed);
}

} // namespace tesmo::test
