#include "scripting/lua-bindings/manual/ExtensionScriptObjects.h"

#include "core/Ref.h"

#include <array>
#include <cstddef>
#include <unordered_map>

namespace tesmo
{
namespace
{

using Slots = std::array<Ref*, 2>;

// Never destroyed: views may still die during the program's exit, after static destructors ran.
std::unordered_map<const void*, Slots>& heldObjects()
{
    static auto* objects = new std::unordered_map<const void*, Slots>();
    return *objects;
}

} // namespace

void ExtensionScriptObjects::hold(const void* owner, Slot slot, Ref* object)
{
    if (owner == nullptr)
        return;
    if (object != nullptr)
        object->retain();
    Ref*& place = heldObjects()[owner][static_cast<size_t>(slot)];
    Ref* previous = place;
    place = object;
    if (previous != nullptr)
        previous->release();
}

Ref* ExtensionScriptObjects::held(const void* owner, Slot slot)
{
    const auto found = heldObjects().find(owner);
    return found != heldObjects().end() ? found->second[static_cast<size_t>(slot)] : nullptr;
}

void ExtensionScriptObjects::forget(const void* owner)
{
    const auto found = heldObjects().find(owner);
    if (found == heldObjects().end())
        return;
    // Taken out first: a release may reach this table again.
    const Slots slots = found->second;
    heldObjects().erase(found);
    for (Ref* object : slots)
    {
        if (object != nullptr)
            object->release();
    }
}

} // namespace tesmo
