#include "scripting/lua-bindings/manual/LuaHandleCache.h"

#include "scripting/lua-bindings/manual/LuaHandleLayout.h"
#include "scripting/lua-bindings/manual/LuaRegistryTable.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kCacheKey = "tesmo.handleCache";
constexpr const char* kValueRoot = "tolua_value_root";

} // namespace

LuaHandleCache* LuaHandleCache::s_lastUsed = nullptr;

LuaHandleCache::LuaHandleCache(lua_State* L, int rootRef, int pinnedRef)
    : _registry(lua_topointer(L, LUA_REGISTRYINDEX)),
      _global(LuaHandleLayout::known() ? LuaHandleLayout::globalStateOf(L) : nullptr), _rootRef(rootRef),
      _pinnedRef(pinnedRef)
{
}

void LuaHandleCache::open(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kCacheKey);
    const bool present = lua_type(L, -1) == LUA_TUSERDATA;
    lua_pop(L, 1);
    if (present)
        return;
    pushOrCreateRegistryTable(L, kValueRoot);
    const int rootRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    const int pinnedRef = luaL_ref(L, LUA_REGISTRYINDEX);
    void* block = lua_newuserdata(L, sizeof(LuaHandleCache));
    new (block) LuaHandleCache(L, rootRef, pinnedRef);
    // The state's end collects the cache, which must then stop being the one used last: a
    // later state may get the same registry address.
    lua_newtable(L);
    lua_pushcfunction(L, collect);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kCacheKey);
}

int LuaHandleCache::collect(lua_State* L)
{
    auto* cache = static_cast<LuaHandleCache*>(lua_touserdata(L, 1));
    if (cache == nullptr)
        return 0;
    if (s_lastUsed == cache)
        s_lastUsed = nullptr;
    cache->~LuaHandleCache();
    return 0;
}

// The usual case, one state, in a frame of its own: the cache used last, told by the state's
// global part.
inline LuaHandleCache* LuaHandleCache::of(lua_State* L)
{
    if (s_lastUsed != nullptr && LuaHandleLayout::known() && s_lastUsed->_global != nullptr &&
        s_lastUsed->_global == LuaHandleLayout::globalStateOf(L))
        return s_lastUsed;
    return find(L);
}

LuaHandleCache* LuaHandleCache::find(lua_State* L)
{
    const void* registry = lua_topointer(L, LUA_REGISTRYINDEX);
    if (s_lastUsed != nullptr && s_lastUsed->_registry == registry)
        return s_lastUsed;
    lua_getfield(L, LUA_REGISTRYINDEX, kCacheKey);
    auto* cache = lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) == sizeof(LuaHandleCache)
                      ? static_cast<LuaHandleCache*>(lua_touserdata(L, -1))
                      : nullptr;
    lua_pop(L, 1);
    if (cache == nullptr || cache->_registry != registry)
        return nullptr;
    s_lastUsed = cache;
    return cache;
}

size_t LuaHandleCache::slotIndex(const std::type_info& type)
{
    const auto address = reinterpret_cast<std::uintptr_t>(&type);
    return ((address >> 3) ^ (address >> 11)) % kClassSlots;
}

bool LuaHandleCache::sameName(const ClassSlot& slot, const std::string& luaType)
{
    return luaType.size() < slot.luaType.size() &&
           std::memcmp(slot.luaType.data(), luaType.c_str(), luaType.size() + 1) == 0;
}

// The class table is remembered with the name the class was bound under; while g_luaType
// has not changed since, that name still holds, so it is not looked up again.
const void* LuaHandleCache::boundMetatable(lua_State* L, const std::type_info& type)
{
    ClassSlot& slot = _classes[slotIndex(type)];
    if (slot.type == &type && slot.confirmedAt == g_luaType.changes())
        return slot.metatable;
    return confirmMetatable(L, type, slot);
}

const void* LuaHandleCache::confirmMetatable(lua_State* L, const std::type_info& type, ClassSlot& slot)
{
    const auto found = g_luaType.find(std::string_view(type.name()));
    if (found == g_luaType.end())
        return nullptr;
    if (slot.type == &type && sameName(slot, found->second))
    {
        slot.confirmedAt = g_luaType.changes();
        return slot.metatable;
    }
    const void* metatable = findMetatable(L, found->second);
    // A name without a class table is not remembered (a module may still register it), nor one
    // too long for the slot.
    if (metatable != nullptr && found->second.size() < slot.luaType.size())
    {
        slot.type = &type;
        std::memcpy(slot.luaType.data(), found->second.c_str(), found->second.size() + 1);
        slot.metatable = metatable;
        slot.confirmedAt = g_luaType.changes();
    }
    return metatable;
}

const void* LuaHandleCache::findMetatable(lua_State* L, const std::string& luaType)
{
    luaL_getmetatable(L, luaType.c_str());
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return nullptr;
    }
    // Kept alive by the cache, so that the address never comes to name another table.
    lua_rawgeti(L, LUA_REGISTRYINDEX, _pinnedRef);
    lua_pushvalue(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    return metatable;
}

// What the root holds is a handle of this object (not yet neutralised) of that very class.
bool LuaHandleCache::isHandleOnTop(lua_State* L, const Ref* object, const void* metatable)
{
    if (LuaHandleLayout::known())
    {
        const void* handleClass = nullptr;
        const void* block = LuaHandleLayout::topUserData(L, &handleClass);
        return block != nullptr && *static_cast<void* const*>(block) == object && handleClass == metatable;
    }
    if (lua_type(L, -1) != LUA_TUSERDATA || lua_objlen(L, -1) < sizeof(void*) ||
        *static_cast<void**>(lua_touserdata(L, -1)) != object || !lua_getmetatable(L, -1))
        return false;
    const bool sameClass = lua_topointer(L, -1) == metatable;
    lua_pop(L, 1);
    return sameClass;
}

// The key the root keeps the object's handle under. Within a span of addresses LuaJIT keeps the
// low bits and sets the same high ones, so a push of one address through the C interface
// tells the key of every address of its span. A key made wrongly would only find nothing.
inline std::uint64_t LuaHandleCache::addressKey(lua_State* L, const Ref* object)
{
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    if ((address >> kKeySpanBits) == _keySpan)
        return _keySpanBits | (address & kKeyLowBits);
    return learnAddressKey(L, object);
}

std::uint64_t LuaHandleCache::learnAddressKey(lua_State* L, const Ref* object)
{
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    lua_pushlightuserdata(L, const_cast<Ref*>(object));
    const std::uint64_t key = LuaHandleLayout::topValueBits(L);
    lua_pop(L, 1);
    if ((key & kKeyLowBits) == (address & kKeyLowBits))
    {
        _keySpan = address >> kKeySpanBits;
        _keySpanBits = key & ~kKeyLowBits;
    }
    return key;
}

// The handle read from the root in LuaJIT's memory, pushed only when it is the one sought. Made
// part of its one caller: a frame less on every push.
[[gnu::always_inline]] inline bool LuaHandleCache::pushFromRoot(lua_State* L, const void* root,
                                                                const Ref* object, const void* metatable)
{
    const void* slot = LuaHandleLayout::hashSlotOf(root, addressKey(L, object));
    const void* handleClass = nullptr;
    const void* block = slot != nullptr ? LuaHandleLayout::userDataIn(slot, &handleClass) : nullptr;
    if (block == nullptr || *static_cast<void* const*>(block) != object || handleClass != metatable)
        return false;
    lua_pushnil(L);
    LuaHandleLayout::replaceTop(L, slot);
    return true;
}

bool LuaHandleCache::pushHandleOfBoundClass(lua_State* L, Ref* object)
{
    LuaHandleCache* cache = of(L);
    if (cache == nullptr)
        return false;
    const void* metatable = cache->boundMetatable(L, typeid(*object));
    if (metatable == nullptr)
        return false;
    if (LuaHandleLayout::known())
    {
        if (const void* root = LuaHandleLayout::tableInArrayPart(cache->_registry, cache->_rootRef))
            return cache->pushFromRoot(L, root, object, metatable);
    }
    return cache->pushThroughInterface(L, object, metatable);
}

bool LuaHandleCache::pushThroughInterface(lua_State* L, Ref* object, const void* metatable) const
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, _rootRef);
    // A script may have put anything in the registry.
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (!isHandleOnTop(L, object, metatable))
    {
        lua_pop(L, 2);
        return false;
    }
    lua_replace(L, -2);
    return true;
}

} // namespace tesmo::bindings
