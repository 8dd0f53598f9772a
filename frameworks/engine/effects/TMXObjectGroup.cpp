/*
 * Looks up a group's properties by key and its objects by a scan in stored order, returning both
 * by value rather than as references into the group.
 */
#include "effects/TMXObjectGroup.h"

namespace tesmo
{

Value TMXObjectGroup::getProperty(const std::string& propertyName) const
{
    const auto found = _properties.find(propertyName);
    return found != _properties.end() ? found->second : Value();
}

ValueMap TMXObjectGroup::getObject(const std::string& objectName) const
{
    for (const Value& object : _objects)
    {
        // Callers can fill the vector through getObjects(), so entries of another type are skipped
        // before being read as maps.
        if (object.getType() != Value::Type::MAP)
            continue;
        const ValueMap& attributes = object.asValueMap();
        const auto name = attributes.find("name");
        // A missing name compares as empty text, so an empty objectName matches the first unnamed
        // object.
        const std::string text = name != attributes.end() ? name->second.asString() : std::string();
        if (text == objectName)
            return attributes;
    }
    return ValueMap();
}

} // namespace tesmo
