#pragma once

#include "core/Ref.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <string>
#include <typeinfo>

// The object bridge's quick road for the usual push: an engine object that already has its
// handle, of the Lua class its own class is bound as (`node:getParent()`).
//
// The general road names everything by string: the value root, the object's class through
// g_luaType (a hash of the compiler's type name) and the class's metatable in the registry
// (the Lua type name hashed again). Here the root is one integer key of the registry and the
// class table is remembered per native class beside the name it was found under and the
// change count of g_luaType it was last confirmed at, so while nothing is bound anew the push
// names nothing by string: it reads the root and compares the handle's metatable. Each Lua
// state has its own cache, made by toluafix_open and freed with the state.

namespace tesmo::bindings
{

class LuaHandleCache
{
public:
    // Makes the state's cache; the value root must exist. Nothing happens for a state that
    // has one.
    static void open(lua_State* L);

    // Pushes the user data that the value root holds for the object when its metatable is the
    // class the object's dynamic class is bound as, and returns true. Otherwise (no cache, an
    // unbound class, no handle yet, a handle of another class) pushes nothing and returns false.
    static bool pushHandleOfBoundClass(lua_State* L, Ref* object);

private:
    struct ClassSlot
    {
        const std::type_info* type = nullptr;
        // The Lua type name the class was bound as, and that class's table in this state. The
        // name is held inline: the cache lives in Lua's memory, which a state left open at exit
        // leaves unscanned, so heap blocks it owned would read as leaked.
        std::array<char, 64> luaType{};
        const void* metatable = nullptr;
        // g_luaType's change count when the name was last found there.
        std::uint64_t confirmedAt = 0;
    };

    LuaHandleCache(lua_State* L, int rootRef, int pinnedRef);

    static LuaHandleCache* of(lua_State* L);
    [[gnu::noinline]] static LuaHandleCache* find(lua_State* L);
    static int collect(lua_State* L);

    const void* boundMetatable(lua_State* L, const std::type_info& type);
    const void* confirmMetatable(lua_State* L, const std::type_info& type, ClassSlot& slot);
    static bool isHandleOnTop(lua_State* L, const Ref* object, const void* metatable);
    bool pushFromRoot(lua_State* L, const void* root, const Ref* object, const void* metatable);
    [[gnu::noinline]] bool pushThroughInterface(lua_State* L, Ref* object, const void* metatable) const;
    std::uint64_t addressKey(lua_State* L, const Ref* object);
    [[gnu::noinline]] std::uint64_t learnAddressKey(lua_State* L, const Ref* object);
    const void* findMetatable(lua_State* L, const std::string& luaType);
    static size_t slotIndex(const std::type_info& type);
    static bool sameName(const ClassSlot& slot, const std::string& luaType);

    static constexpr size_t kClassSlots = 256;
    // The cache used last, so that the usual case, one state, finds it without a look-up.
    static LuaHandleCache* s_lastUsed;

    // Tells this state (and its coroutines) apart: the address of its registry table, and its
    // global part, which LuaJIT's memory gives in one read.
    const void* _registry;
    const void* _global;
    // Registry keys of the value root and of the table that keeps remembered metatables alive.
    int _rootRef;
    int _pinnedRef;
    std::array<ClassSlot, kClassSlots> _classes{};
    // How LuaJIT keeps an address as light user data, learnt from its own push: the same high
    // bits for every address of one span, the low bits as they are.
    static constexpr unsigned kKeySpanBits = 39;
    static constexpr std::uint64_t kKeyLowBits = (std::uint64_t{1} << kKeySpanBits) - 1;
    std::uintptr_t _keySpan = ~std::uintptr_t{0};
    std::uint64_t _keySpanBits = 0;
};

} // namespace tesmo::bindings
