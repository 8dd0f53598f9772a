// The older creators and aligners that take a "CCArray", and "tolua.cast". The creators are
// installed only into classes registered under their bare names ("Sequence"); module "cc"
// registers its classes under "cc." names, so a state of this client installs none of them.

#include "actions/Sequence.h"
#include "core/LayerMultiplex.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaDeprecated.h"
#include "scripting/lua-bindings/manual/LuaDeprecatedSupport.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/Menu.h"
#include "sprites-text-menus/MenuItem.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <tolua++.h>

namespace tesmo::bindings::deprecated
{
namespace
{

constexpr const char* kArray = "CCArray";

// Hands the call, with every argument, to the function of that name in the class registered
// under the type; when there is none, raises the failed tests' error.
int fallThrough(lua_State* L, const char* type, const char* function, ToluaArguments& failed)
{
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, function);
        // A raw read, so a function inherited through the class table's metatable does not count
        // as found.
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    // One value is on top here in each case: the function, the nil that the raw read gave, or the
    // non-table that stood in the registry under the type.
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        failed.require();
        return 0;
    }
    // With the function moved below the arguments, the count to pass is the top less one: a class
    // table, an array and a delay make a top of 4 and pass 3. The call removes the function and
    // its arguments, so what is left on the stack is the results, and the new top is their number.
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// A null array gives an empty vector, the same result as an array without elements. Callers that
// must tell the two apart test the pointer themselves.
template<class T>
Vector<T*> elementsOf(__Array* array)
{
    Vector<T*> elements;
    if (array != nullptr)
        array_to_vector_t_deprecated(*array, elements);
    return elements;
}

// Shared end of both array forms, with the array at position 2. Without an array no animation is
// made and a null pointer is handed to the conversion, but the function still reports one result.
int pushAnimation(lua_State* L, float delay)
{
    __Array* frames = arrayAt(L, 2);
    Animation* animation = frames != nullptr
                               ? Animation::createWithSpriteFrames(elementsOf<SpriteFrame>(frames), delay, 1)
                               : nullptr;
    object_to_luaval<Animation>(L, "cc.Animation", animation);
    return 1;
}

// A mismatch is no error yet, because the generated function of the same name may accept the
// arguments. That function is looked up under "cc.Animation", a different registry name from the
// "Animation" this one is installed in.
int createWithSpriteFramesAndDelay(lua_State* L)
{
    ToluaArguments arguments(L, "createWithSpriteFrames");
    if (!arguments.classTable("Animation").object(kArray).number().matched())
        return fallThrough(L, "cc.Animation", "createWithSpriteFrames", arguments);
    return pushAnimation(L, static_cast<float>(lua_tonumber(L, 3)));
}

int createWithSpriteFrames(lua_State* L)
{
    // The tests are a temporary because their failure is not reported from here: the form with a
    // delay tests the same untouched arguments again, and it is that form's failure which may end
    // in an error.
    if (!ToluaArguments(L, "createWithSpriteFrames").classTable("Animation").object(kArray).matched())
        return createWithSpriteFramesAndDelay(L);
    return pushAnimation(L, 0.0f);
}

// Gives null both for a missing object and for one that is not a FiniteTimeAction, so callers need
// a single null test.
FiniteTimeAction* actionAt(lua_State* L, int position)
{
    return dynamic_cast<FiniteTimeAction*>(objectAt(L, position));
}

// Unlike `createSequence`, this has no other function to hand over to, so unsuitable arguments
// raise an error at once. If either handle yields no action, no sequence is made and a null
// pointer is converted instead.
int createWithTwoActions(lua_State* L)
{
    ToluaArguments(L, "createWithTwoActions")
        .classTable("Sequence")
        .object("FiniteTimeAction")
        .object("FiniteTimeAction")
        .require();
    FiniteTimeAction* first = actionAt(L, 2);
    FiniteTimeAction* second = actionAt(L, 3);
    Sequence* sequence = first != nullptr && second != nullptr ? Sequence::createWithTwoActions(first, second) : nullptr;
    object_to_luaval<Sequence>(L, "cc.Sequence", sequence);
    return 1;
}

int createSequence(lua_State* L)
{
    ToluaArguments arguments(L, "create");
    if (!arguments.classTable("Sequence").object(kArray).matched())
        return fallThrough(L, "cc.Sequence", "create", arguments);
    __Array* actions = arrayAt(L, 2);
    // Only a null array is stopped here. An empty one still reaches Sequence::create, as an empty
    // vector.
    Sequence* sequence = actions != nullptr ? Sequence::create(elementsOf<FiniteTimeAction>(actions)) : nullptr;
    object_to_luaval<Sequence>(L, "cc.Sequence", sequence);
    return 1;
}

int createMenu(lua_State* L)
{
    ToluaArguments(L, "createWithArray").classTable("Menu").object(kArray).require();
    __Array* items = arrayAt(L, 2);
    Menu* menu = items != nullptr ? Menu::createWithArray(elementsOf<MenuItem>(items)) : nullptr;
    object_to_luaval<Menu>(L, "cc.Menu", menu);
    return 1;
}

// The counts of the array at 2 for the menu at 1; nothing changes when it yields none.
template<void (Menu::*align)(const ValueVector&)>
int alignMenu(lua_State* L, const char* function)
{
    ToluaArguments(L, function).self("Menu").object(kArray).require();
    // The type test above goes by the registered type, while this cast checks the C++ object
    // itself, which may be gone or of another class. The call through the member pointer below
    // needs a real menu.
    auto* menu = dynamic_cast<Menu*>(objectAt(L, 1));
    if (menu == nullptr)
        return raiseInvalidSelf(L, function);
    ValueVector counts;
    __Array* array = arrayAt(L, 2);
    if (array != nullptr && array_to_valuevector_deprecated(*array, counts) && !counts.empty())
        (menu->*align)(counts);
    return 0;
}

// The aligner is chosen at compile time, which leaves a function with the plain Lua signature that
// `guarded` can wrap. The name is passed on for the error messages.
int alignItemsInColumnsWithArray(lua_State* L)
{
    return alignMenu<&Menu::alignItemsInColumnsWithArray>(L, "alignItemsInColumnsWithArray");
}

int alignItemsInRowsWithArray(lua_State* L)
{
    return alignMenu<&Menu::alignItemsInRowsWithArray>(L, "alignItemsInRowsWithArray");
}

int createLayerMultiplex(lua_State* L)
{
    ToluaArguments(L, "createWithArray").classTable("LayerMultiplex").object(kArray).require();
    const Vector<Layer*> layers = elementsOf<Layer>(arrayAt(L, 2));
    // Testing the vector rather than the pointer covers a null array and an empty one together:
    // neither makes a multiplex, whereas `createSequence` passes an empty list on.
    LayerMultiplex* multiplex = layers.empty() ? nullptr : LayerMultiplex::createWithArray(layers);
    object_to_luaval<LayerMultiplex>(L, "cc.LayerMultiplex", multiplex);
    return 1;
}

// Sets the functions in the table registered under the bare name, when there is one.
void addToBareClass(lua_State* L, const char* name, std::initializer_list<NamedFunction> functions)
{
    luaL_getmetatable(L, name);
    if (lua_istable(L, -1))
    {
        for (const NamedFunction& function : functions)
        {
            lua_pushstring(L, function.name);
            lua_pushcfunction(L, function.function);
            // The name and the function lie above the class table, which puts it at -3. The raw
            // store writes into the table itself without running the class's `__newindex`.
            lua_rawset(L, -3);
        }
    }
    // Removes the class table, or the value found in its place, so the stack ends as it began.
    lua_pop(L, 1);
}

void installCast(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, "tolua");
        lua_rawget(L, -2);
        if (lua_istable(L, -1))
        {
            lua_pushstring(L, "cast");
            // Overwrites a "cast" that the table already holds. Without a "tolua" table nothing is
            // installed, and none is created.
            lua_pushcfunction(L, guarded<castObject>);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace
} // namespace tesmo::bindings::deprecated

int register_all_tesmo_manual_deprecated(lua_State* L)
{
    using namespace tesmo::bindings;
    using namespace tesmo::bindings::deprecated;
    if (L == nullptr)
        return 0;
    // The form without a delay first: it hands over to the one with a delay, which hands over
    // to the generated function.
    addToBareClass(L, "Animation", {{"createWithSpriteFrames", guarded<createWithSpriteFrames>}});
    addToBareClass(L, "Sequence",
                   {{"createWithTwoActions", guarded<createWithTwoActions>}, {"create", guarded<createSequence>}});
    // Does not depend on the bare class names, so it takes effect even in a state where the other
    // additions here find no table.
    installCast(L);
    addToBareClass(L, "Menu",
                   {{"createWithArray", guarded<createMenu>},
                    {"alignItemsInColumnsWithArray", guarded<alignItemsInColumnsWithArray>},
                    {"alignItemsInRowsWithArray", guarded<alignItemsInRowsWithArray>}});
    addToBareClass(L, "LayerMultiplex", {{"createWithArray", guarded<createLayerMultiplex>}});
    return 0;
}
