/*
 * Holds named values in two layers: a map filled by the setters and a JSON document filled by
 * parse. Each getter asks the map first, then the document, and falls back to the caller's
 * default. Loading a scene goes through serialize, which checks the record, names the component,
 * resolves the path and hands the file to parse. Parsing leaves the map alone, so values set from
 * code outlive it and still win.
 */
#include "editor-support/studio/ComAttribute.h"

#include "editor-support/studio/ComponentFields.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/StudioJson.h"
#include "platform/FileUtils.h"

namespace studio
{

namespace
{

const tesmo::FileReader kAttributeComponentReader("ComAttribute");
constexpr int kAttributeFileDataPosition = 3;
}

tesmo::ObjectFactory::TInfo ComAttribute::Type("ComAttribute", &ComAttribute::createInstance);

ComAttribute::ComAttribute()
{
    // The name until serialize replaces it with the one from the record.
    _name = "CCComAttribute";
}

ComAttribute* ComAttribute::create()
{
    auto* component = new ComAttribute();
    if (component->init())
    {
        // The caller gets an autoreleased object and must retain it to keep it.
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

tesmo::Ref* ComAttribute::createInstance()
{
    return create();
}

bool ComAttribute::init()
{
    return true;
}

void ComAttribute::setInt(const std::string& key, int value)
{
    // All setters share one map, so setting a key again replaces its value and its type: setInt
    // and then setString on one key leave only the string.
    _dict[key] = tesmo::Value(value);
}

void ComAttribute::setFloat(const std::string& key, float value)
{
    _dict[key] = tesmo::Value(value);
}

void ComAttribute::setBool(const std::string& key, bool value)
{
    _dict[key] = tesmo::Value(value);
}

void ComAttribute::setString(const std::string& key, const std::string& value)
{
    _dict[key] = tesmo::Value(value);
}

const tesmo::Value* ComAttribute::setValue(const std::string& key) const
{
    auto found = _dict.find(key);
    // The pointer leads into the map and is valid only until that entry is removed; the getters
    // use it at once.
    return found != _dict.end() ? &found->second : nullptr;
}

bool ComAttribute::fileHas(const std::string& key) const
{
    return DictionaryHelper::getInstance()->checkObjectExist_json(_doc, key.c_str());
}

int ComAttribute::getInt(const std::string& key, int def) const
{
    // A value set from code is converted to the type asked for, whichever setter stored it, and
    // hides a member of the same name in the file.
    if (const tesmo::Value* value = setValue(key))
        return value->asInt();
    if (fileHas(key))
        return DictionaryHelper::getInstance()->getIntValue_json(_doc, key.c_str());
    return def;
}

float ComAttribute::getFloat(const std::string& key, float def) const
{
    if (const tesmo::Value* value = setValue(key))
        return value->asFloat();
    if (fileHas(key))
        return DictionaryHelper::getInstance()->getFloatValue_json(_doc, key.c_str());
    return def;
}

bool ComAttribute::getBool(const std::string& key, bool def) const
{
    if (const tesmo::Value* value = setValue(key))
        return value->asBool();
    if (fileHas(key))
        return DictionaryHelper::getInstance()->getBooleanValue_json(_doc, key.c_str());
    return def;
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const
{
    if (const tesmo::Value* value = setValue(key))
        return value->asString();
    if (fileHas(key))
    {
        const char* text = DictionaryHelper::getInstance()->getStringValue_json(_doc, key.c_str());
        // The helper may return null for a member that exists, and building a std::string from
        // null is undefined, so the default steps in.
        return text != nullptr ? std::string(text) : def;
    }
    return def;
}

bool ComAttribute::parse(const std::string& jsonFile)
{
    return readStudioJsonFile(_doc, jsonFile, kAttributeComponentReader);
}

bool ComAttribute::serialize(void* data)
{
    if (data == nullptr)
        return false;
    const auto& record = *static_cast<const SerializeRecord*>(data);
    const ComponentFields fields = readComponentFields(record, kAttributeFileDataPosition);
    // Everything is checked before the component changes; the path is dereferenced below and so
    // must be present.
    if (!fields.className || !fields.hasFileData || !fields.path || fields.resourceType != 0)
        return false;
    // The name is set before the file is looked up, so it stays even when the file cannot be
    // resolved or parsed and the result is false.
    setName(fields.componentName());
    const std::optional<std::string> file = resolveSceneFile(*fields.path);
    if (!file)
        return false;
    return parse(*file);
}

} // namespace studio
