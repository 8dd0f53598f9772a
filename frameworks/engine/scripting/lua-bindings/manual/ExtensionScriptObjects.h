#pragma once

namespace tesmo
{

class Ref;

// The forwarding objects that scripts install on scroll and table views, held per view and
// dropped when the view dies, so the view's own user object stays the script's.
class ExtensionScriptObjects
{
public:
    enum class Slot
    {
        DataSource = 0,
        Delegate = 1,
    };

    // Retains the object and releases the one it replaces.
    static void hold(const void* owner, Slot slot, Ref* object);
    static Ref* held(const void* owner, Slot slot);
    // Releases everything held for the owner.
    static void forget(const void* owner);
};

} // namespace tesmo
