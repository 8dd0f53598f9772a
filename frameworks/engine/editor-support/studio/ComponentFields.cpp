/*
 * Reads the keys that scene components share, so that callers need not know whether a record came
 * as JSON or as a binary node. JSON values are found by key, binary ones by a fixed position whose
 * child must also carry the expected key. Both forms end in the same ComponentFields, where a
 * missing text is an empty optional and differs from a text that is present but blank. File names
 * are returned as written; the caller passes them to resolveSceneFile before opening anything.
 */
#include "editor-support/studio/ComponentFields.h"

#include "core/Log.h"
#include "core/Utils.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/ValueTexts.h"
#include "platform/FileUtils.h"

namespace studio
{

namespace
{

// The first two count among the children of the component's node, the last three among those of
// its "fileData" node, which is why 1 and 2 appear twice.
constexpr int kClassNamePosition = 1;
constexpr int kNamePosition = 2;
constexpr int kPathPosition = 0;
constexpr int kPlistPosition = 1;
constexpr int kResourceTypePosition = 2;

// The child at the position when it carries the key's name.
const stExpCsbNode* keyedChild(const stExpCsbNode* node, CsbLoader* loader, int position, const char* key)
{
    const stExpCsbNode* child = csbChildAt(node, loader, position);
    // A child with another key counts as missing, so a node laid out differently cannot put one
    // field's value into another.
    if (child == nullptr || !csbNameIs(*child, loader, key))
        return nullptr;
    return child;
}

std::optional<std::string> jsonText(const rapidjson::Value& object, const char* key)
{
    const char* text = DictionaryHelper::getInstance()->getStringValue_json(object, key);
    // Null means there is no such text; an empty string is passed on as a value, and callers treat
    // the two differently.
    if (text == nullptr)
        return std::nullopt;
    return std::string(text);
}

ComponentFields readJsonFields(const rapidjson::Value& object)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    ComponentFields fields;
    fields.className = jsonText(object, "classname");
    fields.name = jsonText(object, "name");
    const rapidjson::Value& fileData = json.getSubDictionary_json(object, "fileData");
    fields.hasFileData = fileData.IsObject();
    if (fields.hasFileData)
    {
        fields.path = jsonText(fileData, "path");
        fields.plistFile = jsonText(fileData, "plistFile");
        fields.resourceType = json.getIntValue_json(fileData, "resourceType", -1);
    }
    return fields;
}

std::optional<std::string> binaryText(const stExpCsbNode* node, CsbLoader* loader, int position, const char* key)
{
    const stExpCsbNode* child = keyedChild(node, loader, position, key);
    if (child == nullptr)
        return std::nullopt;
    return std::string(csbValue(*child, loader));
}

ComponentFields readBinaryFields(const stExpCsbNode* node, CsbLoader* loader, int fileDataPosition)
{
    ComponentFields fields;
    fields.className = binaryText(node, loader, kClassNamePosition, "classname");
    fields.name = binaryText(node, loader, kNamePosition, "name");
    const stExpCsbNode* fileData = keyedChild(node, loader, fileDataPosition, "fileData");
    fields.hasFileData = fileData != nullptr;
    if (fileData != nullptr)
    {
        fields.path = binaryText(fileData, loader, kPathPosition, "path");
        fields.plistFile = binaryText(fileData, loader, kPlistPosition, "plistFile");
        // Without this child the type keeps its default of -1, which no scene component here
        // accepts.
        if (auto type = binaryText(fileData, loader, kResourceTypePosition, "resourceType"))
            fields.resourceType = intFromText(type->c_str());
    }
    return fields;
}

} // namespace

std::string ComponentFields::componentName() const
{
    // A name that is present but empty still wins over the class name.
    if (name)
        return *name;
    return className.value_or("");
}

ComponentFields readComponentFields(const SerializeRecord& record, int fileDataPosition)
{
    if (record.json != nullptr)
        return readJsonFields(*record.json);
    if (record.node != nullptr && record.loader != nullptr)
        return readBinaryFields(record.node, record.loader, fileDataPosition);
    // A record with neither form gives empty fields, which the components refuse for want of a
    // class name.
    return {};
}

std::optional<std::string> readComponentText(const SerializeRecord& record, const char* key, int binaryPosition)
{
    if (record.json != nullptr)
        return jsonText(*record.json, key);
    if (record.node != nullptr && record.loader != nullptr)
        return binaryText(record.node, record.loader, binaryPosition, key);
    return std::nullopt;
}

int readComponentInt(const SerializeRecord& record, const char* key, int binaryPosition, int def)
{
    if (record.json != nullptr)
        return DictionaryHelper::getInstance()->getIntValue_json(*record.json, key, def);
    // The default is for a missing key only. Binary text that is present but holds no number reads
    // as 0, whatever the default.
    if (auto text = readComponentText(record, key, binaryPosition))
        return intFromText(text->c_str());
    return def;
}

std::optional<std::string> resolveSceneFile(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    const std::string fullPath = tesmo::FileUtils::getInstance()->fullPathForFilename(name);
    // A relative name that is still relative after the lookup was not found: "a.png" may become
    // "/res/a.png", but "a.png" coming back unchanged is logged and refused. Names that start with
    // "/" skip this test and are judged by the next one.
    if (!fullPath.empty() && fullPath.front() != '/' && name.front() != '/')
    {
        tesmo::log("Scene: the file \"%s\" is not found", name.c_str());
        return std::nullopt;
    }
    // Sees both the name as written and the path it led to, since a relative name can also end up
    // outside the allowed folders.
    if (!tesmo::utils::vetReferencedFile("Scene", "", name, fullPath))
        return std::nullopt;
    return fullPath;
}

} // namespace studio
