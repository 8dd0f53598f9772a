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
//
// The object bridge reads the same way what the value root holds for an object: the root from
// the registry's array part, the handle from the root's hash part under the object's address
// as a light user data, then pushes the handle. The C interface would take five calls for it,
// the greater part of a push.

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

    // The table in upvalue 1 of the running C function (what lua_topointer of
    // lua_upvalueindex(1) answers for a table), the class table of an instance function; null
    // when the function has no upvalue or that upvalue is no table. Only to be called when
    // `known()`.
    static const void* firstUpvalueTable(lua_State* L);

    // The block of the full user data on top of the stack (what lua_touserdata(L, -1) answers)
    // when the block holds at least a pointer, with the user data's metatable (null for none)
    // in *metatable; else null, *metatable untouched. Only to be called when `known()`.
    static void* topUserData(lua_State* L, const void** metatable);

    // What a state shares with its coroutines and with nothing else: its global part.
    static const void* globalStateOf(lua_State* L) { return readAt<const void*>(L, kGlobalState); }

    // The table that the table (lua_topointer of a table) holds at the index of its array part
    // (as lua_rawgeti answers it); null when the index lies outside the array part or the value
    // there is no table. Only to be called when `known()`.
    static const void* tableInArrayPart(const void* table, int index);

    // The raw bits of the value on top of the stack. Only to be called when `known()`.
    static std::uint64_t topValueBits(lua_State* L);

    // The value slot that the table's hash part holds under the key, the raw bits of a light
    // user data, as lua_rawget finds it (its value may be nil); null when the key is not there.
    // Only to be called when `known()`.
    static const void* hashSlotOf(const void* table, std::uint64_t key);

    // The block of the full user data in a value slot, as topUserData reads the top one. Only
    // to be called when `known()`.
    static void* userDataIn(const void* slot, const void** metatable);

    // Puts the value of a slot that a table holds in place of the top value, as lua_replace
    // would. Only to be called when `known()`.
    static void replaceTop(lua_State* L, const void* slot);

    // Tests run the interface's road too: while off, `known()` is false.
    static void setEnabledForTesting(bool enabled);

private:
    static bool agreesWithInterface();
    static int compareWithInterface(lua_State* L);
    static bool slotAgrees(lua_State* L);
    static bool functionAgrees(lua_State* L);
    // The running function's object when it is a C function, else null.
    static const char* runningCFunction(lua_State* L);
    static bool globalStateAgrees();
    static bool tablesAgree(lua_State* L);
    static std::uint32_t hashOf(std::uint64_t key);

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
    static constexpr std::uint64_t kTableTag = 0x1fff4;
    static constexpr std::uint64_t kFunctionTag = 0x1fff7;
    // The running function's slot lies two below the first slot of its frame. A C function
    // tells itself from a Lua or built-in one by its kind byte, keeps its upvalue count beside
    // it, its address and then its upvalues further on.
    static constexpr std::ptrdiff_t kFunctionSlot = -16;
    static constexpr std::ptrdiff_t kFunctionKind = 10;
    static constexpr std::uint8_t kCFunctionKind = 1;
    static constexpr std::ptrdiff_t kUpvalueCount = 11;
    static constexpr std::ptrdiff_t kCFunctionAddress = 40;
    static constexpr std::ptrdiff_t kFirstUpvalue = 48;
    // Where user data and tables keep their metatable, where a user data keeps the length of
    // its block, and where that block starts.
    static constexpr std::ptrdiff_t kMetatable = 32;
    static constexpr std::ptrdiff_t kUserDataLength = 24;
    static constexpr std::ptrdiff_t kUserDataBlock = 48;
    // lua_State: its global part; the global part: the allocator and its data.
    static constexpr std::ptrdiff_t kGlobalState = 16;
    static constexpr std::ptrdiff_t kAllocator = 0;
    static constexpr std::ptrdiff_t kAllocatorData = 8;
    // A table: its array part and that part's size, its hash part and that part's mask. A hash
    // node: the value (first), the key, the next node of its chain.
    static constexpr std::ptrdiff_t kTableArray = 16;
    static constexpr std::ptrdiff_t kTableArraySize = 48;
    static constexpr std::ptrdiff_t kTableNodes = 40;
    static constexpr std::ptrdiff_t kTableHashMask = 52;
    static constexpr std::ptrdiff_t kNodeKey = 8;
    static constexpr std::ptrdiff_t kNodeNext = 16;
    static constexpr std::ptrdiff_t kNodeSize = 24;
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

inline const char* LuaHandleLayout::runningCFunction(lua_State* L)
{
    const auto base = readAt<std::uintptr_t>(L, kStackBase);
    const auto slot = readAt<std::uint64_t>(reinterpret_cast<const void*>(base), kFunctionSlot);
    if ((slot >> kTagShift) != kFunctionTag)
        return nullptr;
    const auto* function = reinterpret_cast<const char*>(slot & kAddressMask);
    return readAt<std::uint8_t>(function, kFunctionKind) == kCFunctionKind ? function : nullptr;
}

inline const void* LuaHandleLayout::firstUpvalueTable(lua_State* L)
{
    const char* function = runningCFunction(L);
    if (function == nullptr || readAt<std::uint8_t>(function, kUpvalueCount) == 0)
        return nullptr;
    const auto upvalue = readAt<std::uint64_t>(function, kFirstUpvalue);
    if ((upvalue >> kTagShift) != kTableTag)
        return nullptr;
    return reinterpret_cast<const void*>(upvalue & kAddressMask);
}

inline void* LuaHandleLayout::topUserData(lua_State* L, const void** metatable)
{
    const auto base = readAt<std::uintptr_t>(L, kStackBase);
    const auto top = readAt<std::uintptr_t>(L, kStackTop);
    if (top <= base)
        return nullptr;
    return userDataIn(reinterpret_cast<const void*>(top - sizeof(std::uint64_t)), metatable);
}

inline void* LuaHandleLayout::userDataIn(const void* valueSlot, const void** metatable)
{
    const auto slot = readAt<std::uint64_t>(valueSlot, 0);
    if ((slot >> kTagShift) != kUserDataTag)
        return nullptr;
    const auto* userData = reinterpret_cast<const char*>(slot & kAddressMask);
    if (readAt<std::uint32_t>(userData, kUserDataLength) < sizeof(void*))
        return nullptr;
    *metatable = readAt<const void*>(userData, kMetatable);
    return const_cast<char*>(userData + kUserDataBlock);
}

inline const void* LuaHandleLayout::tableInArrayPart(const void* table, int index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= readAt<std::uint32_t>(table, kTableArraySize))
        return nullptr;
    const auto* array = readAt<const char*>(table, kTableArray);
    const auto slot = readAt<std::uint64_t>(array, static_cast<std::ptrdiff_t>(index) * 8);
    if ((slot >> kTagShift) != kTableTag)
        return nullptr;
    return reinterpret_cast<const void*>(slot & kAddressMask);
}

// LuaJIT's scramble of a pointer-sized key's two halves.
inline std::uint32_t LuaHandleLayout::hashOf(std::uint64_t key)
{
    auto rotate = [](std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); };
    auto low = static_cast<std::uint32_t>(key);
    auto high = static_cast<std::uint32_t>(key >> 32);
#if defined(__x86_64__)
    low ^= high;
    high = rotate(high, 14);
    low -= high;
    high = rotate(high, 5);
    high ^= low;
    high -= rotate(low, 13);
#else
    low ^= high;
    low = low - rotate(high, 14);
    high = low ^ rotate(high, 19);
    high = high - rotate(low, 13);
#endif
    return high;
}

inline std::uint64_t LuaHandleLayout::topValueBits(lua_State* L)
{
    return readAt<std::uint64_t>(readAt<const char*>(L, kStackTop), -8);
}

inline const void* LuaHandleLayout::hashSlotOf(const void* table, std::uint64_t key)
{
    const std::uint32_t mask = readAt<std::uint32_t>(table, kTableHashMask);
    const auto* nodes = readAt<const char*>(table, kTableNodes);
    const char* node = nodes + static_cast<std::ptrdiff_t>(hashOf(key) & mask) * kNodeSize;
    // A chain never holds more nodes than the part; the bound only guards the loop.
    for (std::uint64_t steps = 0; node != nullptr && steps <= mask; ++steps)
    {
        if (readAt<std::uint64_t>(node, kNodeKey) == key)
            return node;
        node = readAt<const char*>(node, kNodeNext);
    }
    return nullptr;
}

inline void LuaHandleLayout::replaceTop(lua_State* L, const void* slot)
{
    auto* top = readAt<char*>(L, kStackTop);
    std::memcpy(top - 8, slot, sizeof(std::uint64_t));
}

} // namespace tesmo::bindings
