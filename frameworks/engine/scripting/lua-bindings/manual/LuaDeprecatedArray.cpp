// "CCArray": the legacy array for scripts, over __Array. Indices and objects are checked here,
// so no call from a script reaches the array with an index outside it, a null object or an
// object that holds the array.

#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "core/__Array.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaDeprecatedSupport.h"

#include <algorithm>
#include <tolua++.h>

namespace tesmo::bindings::deprecated
{
namespace
{

constexpr const char* kArray = "CCArray";
// A script's capacity is a hint: the array doubles as it grows.
constexpr uint32_t kLargestCapacityHint = 65536;
// What "indexOfObject" gives for an absent object.
constexpr lua_Number kNotFound = 4294967295.0;

// The methods use the result without a null test of their own, which relies on raiseInvalidSelf
// not returning. They call it after the ToluaArguments check, so a wrong argument list is reported
// first.
__Array* selfArray(lua_State* L, const char* function)
{
    __Array* array = arrayAt(L, 1);
    if (array == nullptr)
        raiseInvalidSelf(L, function);
    return array;
}

// The creators also come through here with null when their argument gave them nothing to build
// from, so success and failure share one path back to the script.
void pushArray(lua_State* L, __Array* array)
{
    object_to_luaval<__Array>(L, kArray, array);
}

// The array knows its elements only as Ref pointers, hence the type named here is "cc.Ref".
// objectAtIndex passes null when the index is refused.
void pushElement(lua_State* L, Ref* element)
{
    object_to_luaval<Ref>(L, "cc.Ref", element);
}

// True, with a log line, when the object is or holds the array (a node whose user object it is,
// an array it sits in): holding it, the array would keep itself alive.
bool refusesAsHolder(const __Array* array, const Ref* object, const char* function)
{
    // The order of the arguments matters: the question is whether the object holds the array, not
    // whether the array holds the object. An object already in the array may therefore be added
    // again.
    if (!StrongHolds::holds(object, array))
        return false;
    log("CCArray:%s: an object that is or holds the array is refused", function);
    return true;
}

bool releaseFlagAt(lua_State* L, int position)
{
    // The 1 is the default for a missing argument, so leaving the flag out means true. An explicit
    // false gives false.
    return tolua_toboolean(L, position, 1) != 0;
}

int create(lua_State* L)
{
    // For the creators, stack position 1 is the class table of a call such as CCArray:create(), so
    // their own arguments start at position 2.
    ToluaArguments(L, "create").classTable(kArray).require();
    pushArray(L, __Array::create());
    return 1;
}

int createWithObject(lua_State* L)
{
    ToluaArguments(L, "createWithObject").classTable(kArray).object().require();
    Ref* object = objectAt(L, 2);
    // An argument can pass the type check and still yield no object. In that case no array is
    // created, rather than one holding a null element.
    pushArray(L, object != nullptr ? __Array::createWithObject(object) : nullptr);
    return 1;
}

int createWithArray(lua_State* L)
{
    ToluaArguments(L, "createWithArray").classTable(kArray).object(kArray).require();
    __Array* other = arrayAt(L, 2);
    pushArray(L, other != nullptr ? __Array::createWithArray(other) : nullptr);
    return 1;
}

int createWithCapacity(lua_State* L)
{
    ToluaArguments(L, "createWithCapacity").classTable(kArray).number().require();
    // A count of 1000000 is cut to 65536, while 10 is kept as it is. The limit bounds the memory a
    // single call can reserve up front and does not limit how many objects fit later.
    const uint32_t capacity = std::min(countAt(L, 2), kLargestCapacityHint);
    pushArray(L, __Array::createWithCapacity(static_cast<ssize_t>(capacity)));
    return 1;
}

int createWithContentsOfFile(lua_State* L)
{
    ToluaArguments(L, "createWithContentsOfFile").classTable(kArray).string().require();
    // Only the pointer is handed on, so the path ends at its first zero byte. A null pointer skips
    // the load and goes to pushArray as null.
    const char* path = lua_tostring(L, 2);
    pushArray(L, path != nullptr ? __Array::createWithContentsOfFile(path) : nullptr);
    return 1;
}

int count(lua_State* L)
{
    ToluaArguments(L, "count").self(kArray).require();
    tolua_pushnumber(L, static_cast<lua_Number>(selfArray(L, "count")->count()));
    return 1;
}

int capacity(lua_State* L)
{
    ToluaArguments(L, "capacity").self(kArray).require();
    tolua_pushnumber(L, static_cast<lua_Number>(selfArray(L, "capacity")->capacity()));
    return 1;
}

int indexOfObject(lua_State* L)
{
    ToluaArguments(L, "indexOfObject").self(kArray).object().require();
    __Array* array = selfArray(L, "indexOfObject");
    Ref* object = objectAt(L, 2);
    // Both a null object and an absent one end up as -1, which the next line turns into
    // 4294967295, the value of -1 in an unsigned 32-bit integer. Scripts have to compare with that
    // number, not with -1.
    const ssize_t index = object != nullptr ? array->getIndexOfObject(object) : -1;
    tolua_pushnumber(L, index >= 0 ? static_cast<lua_Number>(index) : kNotFound);
    return 1;
}

int objectAtIndex(lua_State* L)
{
    ToluaArguments(L, "objectAtIndex").self(kArray).number().require();
    __Array* array = selfArray(L, "objectAtIndex");
    // Positions count from 0, unlike Lua tables, and the limit is exclusive: with three elements
    // 0, 1 and 2 are accepted and 3 is not. The result is an optional, so it has to be tested
    // before it is dereferenced.
    const auto index = indexBelow(L, 2, array->count(), "CCArray:objectAtIndex");
    pushElement(L, index ? array->getObjectAtIndex(*index) : nullptr);
    return 1;
}

int lastObject(lua_State* L)
{
    ToluaArguments(L, "lastObject").self(kArray).require();
    pushElement(L, selfArray(L, "lastObject")->getLastObject());
    return 1;
}

int randomObject(lua_State* L)
{
    ToluaArguments(L, "randomObject").self(kArray).require();
    pushElement(L, selfArray(L, "randomObject")->getRandomObject());
    return 1;
}

int isEqualToArray(lua_State* L)
{
    ToluaArguments(L, "isEqualToArray").self(kArray).object(kArray).require();
    __Array* array = selfArray(L, "isEqualToArray");
    __Array* other = arrayAt(L, 2);
    // A null second array gives false without reaching the comparison; containsObject treats a
    // null object the same way.
    tolua_pushboolean(L, other != nullptr && array->isEqualToArray(other));
    return 1;
}

int containsObject(lua_State* L)
{
    ToluaArguments(L, "containsObject").self(kArray).object().require();
    __Array* array = selfArray(L, "containsObject");
    Ref* object = objectAt(L, 2);
    tolua_pushboolean(L, object != nullptr && array->containsObject(object));
    return 1;
}

int addObject(lua_State* L)
{
    ToluaArguments(L, "addObject").self(kArray).object().require();
    __Array* array = selfArray(L, "addObject");
    // The holder test must come before the object is stored. The method returns nothing, so a
    // script sees a refusal only as an unchanged count and the log line.
    if (Ref* object = objectAt(L, 2); object != nullptr && !refusesAsHolder(array, object, "addObject"))
        array->addObject(object);
    return 0;
}

int addObjectsFromArray(lua_State* L)
{
    // The identity test below precedes refusesAsHolder because that function also turns away the
    // array itself, which would stop an array from taking its own objects a second time.
    ToluaArguments(L, "addObjectsFromArray").self(kArray).object(kArray).require();
    __Array* array = selfArray(L, "addObjectsFromArray");
    // An array's own objects never hold it, so taking them again is no loop.
    if (__Array* other = arrayAt(L, 2);
        other != nullptr && (other == array || !refusesAsHolder(array, other, "addObjectsFromArray")))
        array->addObjectsFromArray(other);
    return 0;
}

int insertObject(lua_State* L)
{
    // The object comes before the index here, at positions 2 and 3; replaceObjectAtIndex takes
    // them the other way round.
    ToluaArguments(L, "insertObject").self(kArray).object().number().require();
    __Array* array = selfArray(L, "insertObject");
    Ref* object = objectAt(L, 2);
    // Unusable objects are turned away first, so the index is looked at only for an insertion that
    // could go ahead. With three elements, indices 0 to 3 are then accepted and 3 appends.
    if (object == nullptr || refusesAsHolder(array, object, "insertObject"))
        return 0;
    // The count itself is a place too: the end.
    if (const auto index = indexBelow(L, 3, array->count() + 1, "CCArray:insertObject"))
        array->insertObject(object, *index);
    return 0;
}

int removeLastObject(lua_State* L)
{
    ToluaArguments(L, "removeLastObject").self(kArray).optionalBoolean().require();
    // The release flag is the last argument, so its position differs by method: 2 here, 3 for
    // removeObject and removeObjectAtIndex, 4 for replaceObjectAtIndex.
    selfArray(L, "removeLastObject")->removeLastObject(releaseFlagAt(L, 2));
    return 0;
}

int removeObject(lua_State* L)
{
    ToluaArguments(L, "removeObject").self(kArray).object().optionalBoolean().require();
    // Removing gives the array no new object to hold, so the removal methods need no holder test,
    // only the null test on the argument.
    __Array* array = selfArray(L, "removeObject");
    if (Ref* object = objectAt(L, 2))
        array->removeObject(object, releaseFlagAt(L, 3));
    return 0;
}

int removeObjectAtIndex(lua_State* L)
{
    ToluaArguments(L, "removeObjectAtIndex").self(kArray).number().optionalBoolean().require();
    __Array* array = selfArray(L, "removeObjectAtIndex");
    // The count is read at the time of the call, so an index a script kept from before an earlier
    // removal is tested against the present size. On an empty array the limit is 0 and no index
    // passes.
    if (const auto index = indexBelow(L, 2, array->count(), "CCArray:removeObjectAtIndex"))
        array->removeObjectAtIndex(*index, releaseFlagAt(L, 3));
    return 0;
}

int removeObjectsInArray(lua_State* L)
{
    ToluaArguments(L, "removeObjectsInArray").self(kArray).object(kArray).require();
    __Array* array = selfArray(L, "removeObjectsInArray");
    if (__Array* other = arrayAt(L, 2))
        array->removeObjectsInArray(other);
    return 0;
}

int removeAllObjects(lua_State* L)
{
    ToluaArguments(L, "removeAllObjects").self(kArray).require();
    selfArray(L, "removeAllObjects")->removeAllObjects();
    return 0;
}

int fastRemoveObject(lua_State* L)
{
    // Unlike removeObject, the fast forms take no release flag.
    ToluaArguments(L, "fastRemoveObject").self(kArray).object().require();
    __Array* array = selfArray(L, "fastRemoveObject");
    if (Ref* object = objectAt(L, 2))
        array->fastRemoveObject(object);
    return 0;
}

int fastRemoveObjectAtIndex(lua_State* L)
{
    ToluaArguments(L, "fastRemoveObjectAtIndex").self(kArray).number().require();
    __Array* array = selfArray(L, "fastRemoveObjectAtIndex");
    if (const auto index = indexBelow(L, 2, array->count(), "CCArray:fastRemoveObjectAtIndex"))
        array->fastRemoveObjectAtIndex(*index);
    return 0;
}

int exchangeObject(lua_State* L)
{
    ToluaArguments(L, "exchangeObject").self(kArray).object().object().require();
    __Array* array = selfArray(L, "exchangeObject");
    Ref* first = objectAt(L, 2);
    Ref* second = objectAt(L, 3);
    // Both objects must be present; with one of them null the array keeps its order.
    if (first != nullptr && second != nullptr)
        array->exchangeObject(first, second);
    return 0;
}

int exchangeObjectAtIndex(lua_State* L)
{
    ToluaArguments(L, "exchangeObjectAtIndex").self(kArray).number().number().require();
    __Array* array = selfArray(L, "exchangeObjectAtIndex");
    // Both indices are checked against the same count before anything moves, so a bad second index
    // cannot leave half an exchange. With three elements, 0 and 2 are swapped, while 0 and 3
    // change nothing.
    const auto first = indexBelow(L, 2, array->count(), "CCArray:exchangeObjectAtIndex");
    const auto second = indexBelow(L, 3, array->count(), "CCArray:exchangeObjectAtIndex");
    if (first && second)
        array->exchangeObjectAtIndex(*first, *second);
    return 0;
}

int reverseObjects(lua_State* L)
{
    ToluaArguments(L, "reverseObjects").self(kArray).require();
    selfArray(L, "reverseObjects")->reverseObjects();
    return 0;
}

int reduceMemoryFootprint(lua_State* L)
{
    ToluaArguments(L, "reduceMemoryFootprint").self(kArray).require();
    selfArray(L, "reduceMemoryFootprint")->reduceMemoryFootprint();
    return 0;
}

int replaceObjectAtIndex(lua_State* L)
{
    ToluaArguments(L, "replaceObjectAtIndex").self(kArray).number().object().optionalBoolean().require();
    __Array* array = selfArray(L, "replaceObjectAtIndex");
    Ref* object = objectAt(L, 3);
    // Replacing stores a new object just as adding does, so it needs the same holder test. On
    // refusal the old element stays in place, because nothing is removed before the checks have
    // passed.
    if (object == nullptr || refusesAsHolder(array, object, "replaceObjectAtIndex"))
        return 0;
    if (const auto index = indexBelow(L, 2, array->count(), "CCArray:replaceObjectAtIndex"))
        array->replaceObjectAtIndex(*index, object, releaseFlagAt(L, 4));
    return 0;
}

} // namespace

void registerLegacyArray(lua_State* L)
{
    // Naming "cc.Ref" as the base is what lets castObject recognise these handles as engine
    // objects and send them through the object bridge. No collector is given, so this registration
    // frees no array when a handle is collected.
    tolua_cclass(L, kArray, kArray, "cc.Ref", nullptr);
    // The functions registered up to tolua_endmodule go into the class table that this call puts
    // on the stack, so the two calls must stay paired.
    tolua_beginmodule(L, kArray);
    tolua_function(L, "create", guarded<create>);
    tolua_function(L, "createWithObject", guarded<createWithObject>);
    tolua_function(L, "createWithArray", guarded<createWithArray>);
    tolua_function(L, "createWithCapacity", guarded<createWithCapacity>);
    tolua_function(L, "createWithContentsOfFile", guarded<createWithContentsOfFile>);
    tolua_function(L, "count", guarded<count>);
    tolua_function(L, "capacity", guarded<capacity>);
    tolua_function(L, "indexOfObject", guarded<indexOfObject>);
    tolua_function(L, "objectAtIndex", guarded<objectAtIndex>);
    tolua_function(L, "lastObject", guarded<lastObject>);
    tolua_function(L, "randomObject", guarded<randomObject>);
    tolua_function(L, "isEqualToArray", guarded<isEqualToArray>);
    tolua_function(L, "containsObject", guarded<containsObject>);
    tolua_function(L, "addObject", guarded<addObject>);
    tolua_function(L, "addObjectsFromArray", guarded<addObjectsFromArray>);
    tolua_function(L, "insertObject", guarded<insertObject>);
    tolua_function(L, "removeLastObject", guarded<removeLastObject>);
    tolua_function(L, "removeObject", guarded<removeObject>);
    tolua_function(L, "removeObjectAtIndex", guarded<removeObjectAtIndex>);
    tolua_function(L, "removeObjectsInArray", guarded<removeObjectsInArray>);
    tolua_function(L, "removeAllObjects", guarded<removeAllObjects>);
    tolua_function(L, "fastRemoveObject", guarded<fastRemoveObject>);
    tolua_function(L, "fastRemoveObjectAtIndex", guarded<fastRemoveObjectAtIndex>);
    tolua_function(L, "exchangeObject", guarded<exchangeObject>);
    tolua_function(L, "exchangeObjectAtIndex", guarded<exchangeObjectAtIndex>);
    tolua_function(L, "reverseObjects", guarded<reverseObjects>);
    tolua_function(L, "reduceMemoryFootprint", guarded<reduceMemoryFootprint>);
    tolua_function(L, "replaceObjectAtIndex", guarded<replaceObjectAtIndex>);
    tolua_endmodule(L);
    // castObject looks its class test up by this name. With the entry, a handle typed "cc.Ref"
    // whose object really is an __Array can be cast to "CCArray"; without it, only the handle's
    // own type would count.
    g_luaClassTest[kArray] = &isObjectOfClass<__Array>;
}

} // namespace tesmo::bindings::deprecated
