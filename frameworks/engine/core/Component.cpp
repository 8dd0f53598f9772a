/*
 * Builds a component in two steps, returning it autoreleased, or null when init fails.
 */
#include "core/Component.h"

namespace tesmo
{

Component* Component::create()
{
    Component* component = new Component();
    if (component->init())
    {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

} // namespace tesmo
