#pragma once

#include "core/Ref.h"
#include "core/Value.h"
#include "core/math/Vec2.h"

#include <string>

namespace tesmo
{

// An object layer of a TMX map: named objects (rectangles, polygons, polylines), each a map of
// its attributes.
class TMXObjectGroup : public Ref
{
public:
    TMXObjectGroup() = default;

    // A null value when missing.
    Value getProperty(const std::string& propertyName) const;
    // The first object whose "name" reads as the name; an empty map when none does.
    ValueMap getObject(const std::string& objectName) const;

    const std::string& getGroupName() const { return _groupName; }
    void setGroupName(const std::string& groupName) { _groupName = groupName; }
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }
    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    const ValueVector& getObjects() const { return _objects; }
    ValueVector& getObjects() { return _objects; }
    void setObjects(const ValueVector& objects) { _objects = objects; }

private:
    std::string _groupName;
    Vec2 _positionOffset;
    ValueMap _properties;
    ValueVector _objects;
};

} // namespace tesmo
