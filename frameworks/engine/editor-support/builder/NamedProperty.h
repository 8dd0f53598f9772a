#pragma once

#include "core/BlendFunc.h"
#include "core/Colors.h"
#include "core/Node.h"

#include <cstring>

namespace builder
{

// Applies a property to the node as a Target when the property's name is the one given. True for
// that name, also when the node is of another class (which then takes nothing); false for any other
// name, which the loader passes on to its base.
template <typename Target, typename Apply>
bool applyNamedProperty(tesmo::Node* node, const char* propertyName, const char* name, Apply&& apply)
{
    if (std::strcmp(propertyName, name) != 0)
        return false;
    if (auto* target = dynamic_cast<Target*>(node))
        apply(*target);
    return true;
}

// The colour, opacity and blending several loaders' nodes take alike.
template <typename Target>
bool applyColorProperty(tesmo::Node* node, const char* propertyName, tesmo::Color3B color)
{
    return applyNamedProperty<Target>(node, propertyName, "color",
                                      [&](Target& target) { target.setColor(color); });
}

template <typename Target>
bool applyOpacityProperty(tesmo::Node* node, const char* propertyName, unsigned char opacity)
{
    return applyNamedProperty<Target>(node, propertyName, "opacity",
                                      [&](Target& target) { target.setOpacity(opacity); });
}

template <typename Target>
bool applyBlendFuncProperty(tesmo::Node* node, const char* propertyName, tesmo::BlendFunc blendFunc)
{
    return applyNamedProperty<Target>(node, propertyName, "blendFunc",
                                      [&](Target& target) { target.setBlendFunc(blendFunc); });
}

} // namespace builder
