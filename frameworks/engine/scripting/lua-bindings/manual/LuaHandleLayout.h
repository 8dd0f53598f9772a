#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lua.hpp>

// Reading the object handle a bound method is called on straight from LuaJIT's memory.
//
// Through the C interface, telling whether position 1 is a handle of a class takes three calls
// (fetch the metatable, compare it, pop it), about half the cost of a whole bound call. In
// LuaJIT's own layout the same answer is a few loads: with 64-bit object references (the
// default on x64 and arm64) a stack slot keeps the value's type in its upper 17 bits, and user
// data and tables keep their metatable at the same place. That layout is LuaJIT's private one,
// so it is checked against the C interface once, as the program starts; where it does not hold,
// `known()` is false and callers keep to the interface.

namespace tesmo::bindings
{

class LuaHandleLayout
{
public:
    // True when this process's LuaJIT lays its values out as read here.
    static bool known() { return s_known; }

    // The block of the full user data in position 1 of the running C function (what
    // lua_touserdata answers) when the class table (lua_topointer of a table) is its metatable
    // or on the chain of that metatable's metatables, which is how tolua++ links a class to its
    // bases; else null. Only to be called when `known()`.
    static void* userDataOfClass(lua_State* L, const void* classTable);

    // The block of the full user data on top of the stack (what lua_touserdata(L, -1) answers)
    // when the block holds at least a pointer, with the user data's metatable (null for none)
    // in *metatable; else null, *metatable untouched. Only to be called when `known()`.
    static void* topUserData(lua_State* L, const void** metatable);

    // Tests run the interface's road too: while off, `known()` is false.
    static void setEnabledForTesting(bool enabled);

private:
    static bool agreesWithInterface();
    static int compareWithInterface(lua_State* L);
    static bool slotAgrees(lua_State* L);

    template<class T>
    static T readAt(const void* object, std::ptrdiff_t offset)
    {
        T value;
        std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof value);
        return value;
    }

    // lua_State: the first slot of the running function and the first free one.
    static constexpr std::ptrdiff_t kStackBase = 32;
    static constexpr std::ptrdiff_t kStackTop = 40;
    // A slot holds the type tag above bit 47 and a reference below it.
    static constexpr unsigned kTagShift = 47;
    static constexpr std::uint64_t kAddressMask = (std::uint64_t{1} << kTagShift) - 1;
    static constexpr std::uint64_t kUserDataTag = 0x1fff3;
    // Where user data and tables keep their metatable, where a user data keeps the length of
    // its block, and where that block starts.
    static constexpr std::ptrdiff_t kMetatable = 32;
    static constexpr std::ptrdiff_t kUserDataLength = 24;
    static constexpr std::ptrdiff_t kUserDataBlock = 48;
    // Class chains are short; the limit only stops a chain a script made circular.
    static constexpr int kMaxClassDepth = 32;

    static bool s_checked;
    static bool s_known;
};

inline void* LuaHandleLayout::userDataOfClass(lua_State* L, const void* classTable)
{
    const auto base = readAt<std::uintptr_t>(L, kStackBase);
    const auto top = readAt<std::uintptr_t>(L, kStackTop);
    if (classTable == nullptr || top <= base)
        return nullptr;
    const auto slot = readAt<std::uint64_t>(reinterpret_cast<const void*>(base), 0);
    if ((slot >> kTagShift) != kUserDataTag)
        return nullptr;
    const auto* userData = reinterpret_cast<const char*>(slot & kAddressMask);
    auto metatable = readAt<const void*>(userData, kMetatable);
    for (int depth = 0; metatable != nullptr && depth < kMaxClassDepth; ++depth)
    {
        if (metatable == classTable)
            return const_cast<char*>(userData + kUserDataBlock);
        metatable = readAt<const void*>(metatable, kMetatable);
    }
    return nullptr;
}

inline void* LuaHandleLayout::topUserData(lua_State* L, const void** metatable)
{
    const auto base = readAt<std::uintptr_t>(L, kStackBase);
    const auto top = readAt<std::uintptr_t>(L, kStackTop);
    if (top <= base)
        return nullptr;
    const auto slot = readAt<std::uint64_t>(reinterpret_cast<const void*>(top - sizeof(std::uint64_t)), 0);
    if ((slot >> kTagShift) != kUserDataTag)
        return nullptr;
    const auto* userData = reinterpret_cast<const char*>(slot & kAddressMask);
    if (readAt<std::uint32_t>(userData, kUserDataLength) < sizeof(void*))
        return nullptr;
    *metatable = readAt<const void*>(userData, kMetatable);
    return const_cast<char*>(userData + kUserDataBlock);
}

} // namespace tesmo::bindings
