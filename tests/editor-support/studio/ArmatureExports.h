/*
 * Builds armature exports in memory as a tree of ExportNode values and renders that tree either as
 * JSON text or as the bytes of a binary document. A caller puts a tree together with the factory
 * functions, or takes the ready-made one from heroExport, and hands its root to jsonOf or
 * csbFileOf. Both renderers walk the tree recursively and treat members of objects, which have
 * keys, differently from members of arrays. Since numbers are stored as text, a test decides their
 * exact spelling.
 */
#pragma once

// Armature exports written by the tests and benchmarks themselves: one tree of members rendered
// as JSON text or as a binary document (".csb").

#include "support/CsbWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{

// One member of an export: objects and arrays of members, numbers (as their text), texts, flags.
struct ExportNode
{
    // Decides which fields of a node count: Object and Array use the children, the other kinds use
    // the text.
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
    // The value of a number, text or flag. A flag is stored as "1" or "0", and both renderers
    // compare it with "1".
    std::string text;
    // A vector of the type being defined is allowed since C++17, as long as the type is complete
    // before the vector's members are used.
    std::vector<ExportNode> children;

    static ExportNode object(std::string key, std::vector<ExportNode> children)
    {
        // The braces fill the fields in the order they are declared: kind, key, text, children.
        // Reordering the fields would break all of these factories.
        return {Kind::Object, std::move(key), {}, std::move(children)};
    }
    static ExportNode array(std::string key, std::vector<ExportNode> children)
    {
        return {Kind::Array, std::move(key), {}, std::move(children)};
    }
    // The text is not checked or converted, so a value such as "nan" can be put into a tree;
    // whether it makes a valid document depends on the form it is rendered in.
    static ExportNode number(std::string key, std::string text) { return {Kind::Number, std::move(key), std::move(text), {}}; }
    static ExportNode string(std::string key, std::string text) { return {Kind::Text, std::move(key), std::move(text), {}}; }
    static ExportNode flag(std::string key, bool value) { return {Kind::Flag, std::move(key), value ? "1" : "0", {}}; }
};

// Renders a node and, by recursion, what lies below it. The caller says whether the key is
// written, because the node itself does not know if it sits in an object or an array.
inline std::string jsonOf(const ExportNode& node, bool withKey)
{
    std::string out = withKey ? "\"" + node.key + "\":" : "";
    switch (node.kind)
    {
    case ExportNode::Kind::Object:
    case ExportNode::Kind::Array: {
        const bool object = node.kind == ExportNode::Kind::Object;
        out += object ? "{" : "[";
        // A comma goes before each child but the first, so empty lists give {} or []. Children get
        // their keys just inside an object: a number 1 with key "x" becomes {"x":1} there, but [1]
        // in an array.
        for (size_t i = 0; i < node.children.size(); ++i)
            out += (i > 0 ? "," : "") + jsonOf(node.children[i], object);
        out += object ? "}" : "]";
        break;
    }
    case ExportNode::Kind::Number:
        out += node.text;
        break;
    case ExportNode::Kind::Text:
        // The text is written without escaping, so names and events in a tree must hold no quotes,
        // backslashes or control characters.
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
    // The root of a document has no key in front of it.
    return jsonOf(root, false);
}

// Members of objects become attributes (or objects and arrays named by their key), members of
// arrays free values or unnamed objects.
inline CsbTreeNode csbOf(const ExportNode& node, bool inObject)
{
    // The inObject flag matters for plain values alone; objects and arrays are built the same way
    // in both places and pass on to their children what they are.
    switch (node.kind)
    {
    case ExportNode::Kind::Object: {
        std::vector<CsbTreeNode> children;
        for (const ExportNode& child : node.children)
            children.push_back(csbOf(child, true));
        // An object without a key, as found in arrays, still needs a name in the binary tree and
        // gets "Member".
        return CsbTreeNode::object(node.key.empty() ? "Member" : node.key, std::move(children));
    }
    case ExportNode::Kind::Array: {
        std::vector<CsbTreeNode> children;
        for (const ExportNode& child : node.children)
            children.push_back(csbOf(child, false));
        return CsbTreeNode::array(node.key, std::move(children));
    }
    default: {
        // The letters are more than labels: their distance from 'N' gives the numeric type of a
        // free value below, so T is 6, S is 5, P is 2 and O is 1. Changing a letter changes both
        // encodings.
        const char type = node.kind == ExportNode::Kind::Number ? 'T'
                          : node.kind == ExportNode::Kind::Text ? 'S'
                          : node.text == "1"                     ? 'P'
                                                                 : 'O';
        // Inside an object the value becomes an attribute and carries the letter itself; in an
        // array it is a free value with the number.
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
    // Extra members are appended, not merged: one with a key already listed above makes a second
    // member of that key, not a replacement.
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
    // Each bone shows one sprite named after it, "arm" giving "arm.png", with a skin offset of 5
    // and 6 that differs from the bone's own 3 and 4, so that a mix-up of the two would show.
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
        // These names must match the two bones of the armature below, as a track refers to its
        // bone by name. The key frames at 0 and 10 span the movement's whole length, with x going
        // from 1 to 7.
        for (const char* boneName : {"body", "arm"})
            tracks.push_back(EN::object(
                "", {EN::string("name", boneName), EN::number("dl", "0"),
                     EN::array("frame_data", {exportFrame(0, "1"), exportFrame(10, "7")})}));
        movementNodes.push_back(EN::object("", {EN::string("name", movement), EN::number("dr", "10"),
                                                EN::number("to", "2"), EN::number("drTW", "10"),
                                                EN::flag("lp", true), EN::number("twE", "0"),
                                                EN::number("sc", "1"), EN::array("mov_bone_data", tracks)}));
    }
    // The sheets have no key because they are array members. With none given, the list is still
    // written, but empty.
    std::vector<ExportNode> sheetNodes;
    for (const std::string& sheet : sheets)
        sheetNodes.push_back(EN::string("", sheet));
    // The armature and its animation share the given name and the texture adds "_arm" to it, so
    // exports made under different names can be loaded side by side without replacing each other's
    // entries.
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

} // namespace tesmo::test
