#pragma once

#include "core/Value.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaHandleLayout.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <lua.hpp>
#include <string>
#include <tolua++.h>
#include <type_traits>
#include <typeinfo>

// What every binding function shares beyond the value conversions: finding the object a method
// is called on, registering instance functions, and the pushes of plain results.

namespace tesmo::bindings
{

// Instance functions are registered as closures over their class table (upvalue 1) and a cache
// of the subclass tables already accepted (upvalue 2), so that the common case, an object of the
// function's own class, is one metatable comparison.

// Call between tolua_beginmodule and tolua_endmodule of a class, with nothing pushed between.
void beginInstanceFunctions(lua_State* L);
void instanceFunction(lua_State* L, const char* name, lua_CFunction function);
void endInstanceFunctions(lua_State* L);

// A generated instance function of a name that a base class binds by hand with more forms: the
// calls its own forms do not take go on to the base's function (callBaseFunction). Noted in the
// registry table kTakesBaseForms, as the hand-written instance functions are in kHandWritten, so
// that a test can find every generated function hiding a hand-written one.
void instanceFunctionTakingBaseForms(lua_State* L, const char* name, lua_CFunction function);
inline constexpr const char* kHandWritten = "tesmo.handWrittenFunctions";
inline constexpr const char* kTakesBaseForms = "tesmo.functionsTakingBaseForms";

// Calls the function of that name that the class of the Lua type, or the nearest of its bases,
// holds, with every value on the stack, and returns what it returns; nothing when none holds one.
int callBaseFunction(lua_State* L, const char* baseType, const char* name);
// The same from the base of the class of the Lua type: what a hand-written function of that class
// returns for a call its own forms do not take.
int callBaseFunctionOf(lua_State* L, const char* type, const char* name);

// For the hand-written additions: stores the functions in the class table registered under the
// Lua type, replacing functions of the same names; instance functions get the closure above.
// False, with nothing stored, when no class has that type.
struct NamedFunction
{
    const char* name;
    lua_CFunction function;
};
bool addInstanceFunctions(lua_State* L, const char* type, std::initializer_list<NamedFunction> functions);
// The same for functions of names that a base binds by hand as well: each hands the calls its own
// forms do not take on to the base's (callBaseFunctionOf), and is noted in kTakesBaseForms too.
bool addInstanceFunctionsTakingBaseForms(lua_State* L, const char* type,
                                         std::initializer_list<NamedFunction> functions);
bool addStaticFunctions(lua_State* L, const char* type, std::initializer_list<NamedFunction> functions);

// A C++ exception must never leave a binding: LuaJIT turns it into a bare "C++ exception" and
// calls no error handler for it, so the script learns nothing. Every binding catches
// std::exception at its boundary and raises the Lua error "<function>: <what()>" instead:
//
//     try { ...the binding... }
//     catch (const std::exception& error) { keepNativeErrorText(error); }
//     return raiseNativeError(L, "cc.Node:setVisible");
//
// lua_error unwinds through C++ frames, so it is raised only once the catch block has ended: the
// exception object and the locals of the try scope are gone by then. Only std::exception is
// caught: a catch of everything would also stop LuaJIT's own errors on their way out.

// Keeps the exception's text (cut at 511 bytes) for raiseNativeError; allocates nothing.
void keepNativeErrorText(const std::exception& error) noexcept;

// Raises the Lua error "<function>: <kept text>". A null function stands for the running one,
// named after the class table or global table holding it ("cc.Menu:create", "gl.bufferData").
// Never returns.
int raiseNativeError(lua_State* L, const char* function);

// The hand-written bindings' boundary: registered in place of the binding itself. The try block
// costs nothing until something throws.
template<lua_CFunction binding>
int guarded(lua_State* L)
{
    try
    {
        return binding(L);
    }
    catch (const std::exception& error)
    {
        keepNativeErrorText(error);
    }
    return raiseNativeError(L, nullptr);
}

// The address held by the object in position 1 when it is user data (or an instance table) of
// the type or a type derived from it, and its object is alive; else null. Slow road of
// selfAddress: instance tables, subclasses not seen before, functions registered without the
// closure.
void* checkedSelfAddress(lua_State* L, const char* type);

inline void* selfAddress(lua_State* L, const char* type)
{
    // The usual case, an object of the function's class or of a class derived from it, is read
    // from LuaJIT's memory where its layout is known; what that refuses takes the road below.
    if (LuaHandleLayout::known())
    {
        if (void* block = LuaHandleLayout::userDataOfClass(L, LuaHandleLayout::firstUpvalueTable(L)))
            return *static_cast<void**>(block);
    }
    // Null for anything but user data; light user data never has a class table for metatable.
    void* block = lua_touserdata(L, 1);
    if (block != nullptr && lua_getmetatable(L, 1))
    {
        bool accepted = lua_rawequal(L, -1, lua_upvalueindex(1)) != 0;
        if (!accepted && lua_type(L, lua_upvalueindex(2)) == LUA_TTABLE)
        {
            // The metatable is replaced by what the cache holds for it.
            lua_rawget(L, lua_upvalueindex(2));
            accepted = lua_toboolean(L, -1) != 0;
        }
        lua_settop(L, -2);
        // A destroyed object's user data holds null.
        if (accepted)
            return *static_cast<void**>(block);
    }
    return checkedSelfAddress(L, type);
}

// The object as a T when its class derives from T, else null. Where the T part lies within an
// object depends only on the object's class, so the last class seen is remembered with it and
// the search through the class's bases is made once per change of class (bindings run on the
// main thread only). The engine is one program, so a class has one type_info object.
template<class T>
T* derivedObject(Ref* ref)
{
    static const std::type_info* lastClass = nullptr;
    static std::ptrdiff_t lastOffset = 0;
    const std::type_info& objectClass = typeid(*ref);
    const void* whole = dynamic_cast<const void*>(ref);
    if (lastClass == &objectClass)
        return reinterpret_cast<T*>(static_cast<char*>(const_cast<void*>(whole)) + lastOffset);
    T* object = dynamic_cast<T*>(ref);
    if (object != nullptr)
    {
        lastClass = &objectClass;
        lastOffset = reinterpret_cast<char*>(object) - static_cast<const char*>(whole);
    }
    return object;
}

// The object a method is called on: the live object of class T (or derived) in position 1, or
// null for nil, a number, a class table, a destroyed object or an object of another class.
// The object's own class is checked too, since a script can forge a handle's type
// (tolua.cast); an object of exactly the class needs no search of its bases.
template<class T>
T* selfObject(lua_State* L, const char* type)
{
    void* address = selfAddress(L, type);
    if (address == nullptr)
        return nullptr;
    if constexpr (std::is_base_of_v<Ref, T>)
    {
        Ref* ref = static_cast<Ref*>(address);
        if (&typeid(*ref) == &typeid(T))
            return static_cast<T*>(ref);
        return derivedObject<T>(ref);
    }
    else
    {
        T* object = nullptr;
        luaconv::objectAt(address, &object);
        return object;
    }
}

// The object a method of class T is called on when T is no Ref but the objects that reach
// scripts are: their handles hold the address of the Ref part. T may be a second base of
// their classes, which the single chain of a handle's Lua classes does not show, so the
// handle of any live Ref is tested for it.
template<class T>
T* selfObjectHeldAsRef(lua_State* L, const char* type)
{
    void* address = selfAddress(L, type);
    if (address == nullptr)
        address = checkedSelfAddress(L, "cc.Ref");
    return address != nullptr ? dynamic_cast<T*>(static_cast<Ref*>(address)) : nullptr;
}

// For classes whose bindings act on the current shared object rather than the one a handle
// names: true when position 1 is a handle of the type or one derived from it. The address it
// holds is not read, since that object may have been destroyed.
bool isSelfOfClass(lua_State* L, const char* type);

// Number arguments as the conversions read them, with the common case taken here in one call:
// a value that reads as a number other than 0 (a number, or a string that the conversion would
// read as the same number). Zero, which is also what anything else reads as, and values an int
// cannot hold go to the conversion.
inline bool numberArgument(lua_State* L, int index, double* value)
{
    const double number = lua_tonumber(L, index);
    if (number != 0.0)
    {
        *value = number;
        return true;
    }
    return luaval_to_number(L, index, value);
}

inline bool intArgument(lua_State* L, int index, int* value)
{
    const double number = lua_tonumber(L, index);
    // Within the range truncation is exact; NaN fails both tests.
    if (number != 0.0 && number > -2147483649.0 && number < 2147483648.0)
    {
        *value = static_cast<int>(number);
        return true;
    }
    return luaval_to_int32(L, index, value);
}

// A number taken modulo 2^32, so that negative numbers give their two's complement bits (flag
// words). Fails, as the number conversion does, for what is no number, and for NaN and infinities.
bool wrappedUint32Argument(lua_State* L, int index, uint32_t* value);

template<class T>
lua_Number toLuaNumber(T value)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<lua_Number>(static_cast<std::underlying_type_t<T>>(value));
    else
        return static_cast<lua_Number>(value);
}

// Text results: up to the first zero byte; a null C string is nil.
inline void pushText(lua_State* L, const std::string& text)
{
    tolua_pushstring(L, text.c_str());
}

inline void pushText(lua_State* L, const char* text)
{
    tolua_pushstring(L, text);
}

// The conversion of a parameter that no Lua value has a form for (a byte buffer): it never
// succeeds, so the native function is never handed a pointer a script could not have set.
inline bool noLuaForm()
{
    return false;
}

// A Value result; one of the empty kinds, which have no Lua form, is nil.
void pushValue(lua_State* L, const Value& value);

} // namespace tesmo::bindings
