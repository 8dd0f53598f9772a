#include "scripting/lua-bindings/manual/EngineValueConversions.h"

#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace tesmo;
using namespace tesmo::luaconv;

namespace
{

// Stack slots one nested table needs while it is read or written: the table, a key, a value
// and a spare for the conversions.
constexpr int kSlotsPerNesting = 4;

std::optional<std::string> stringKey(lua_State* L, int keySlot)
{
    if (!isText(L, keySlot))
        return std::nullopt;
    return readText(L, keySlot);
}

// Text made only of an optional sign and decimal digits, in the int range.
std::optional<int> parseIntegerText(const std::string& text)
{
    size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';
    if (position == text.size())
        return std::nullopt;
    // Accumulated toward the sign's side, so that INT_MIN fits.
    long long value = 0;
    for (; position < text.size(); ++position)
    {
        const char c = text[position];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (negative ? -(c - '0') : (c - '0'));
        if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
            return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<int> integerKey(lua_State* L, int keySlot)
{
    if (lua_type(L, keySlot) == LUA_TNUMBER)
    {
        const double number = lua_tonumber(L, keySlot);
        const bool integral = std::trunc(number) == number;
        if (integral && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
        return std::nullopt;
    }
    if (lua_type(L, keySlot) == LUA_TSTRING)
        return parseIntegerText(readText(L, keySlot));
    return std::nullopt;
}

// Reads Lua values into Values, keeping the tables on the way down so that a table holding
// itself ends the descent instead of recursing without end.
class ValueReader
{
public:
    explicit ValueReader(lua_State* L) : _L(L) {}

    // The value at the slot; false for the kinds that give nothing, nil among them.
    bool readEntry(int slot, Value* out)
    {
        switch (lua_type(_L, slot))
        {
        case LUA_TSTRING:
            *out = readText(_L, slot);
            return true;
        case LUA_TNUMBER:
            *out = static_cast<double>(lua_tonumber(_L, slot));
            return true;
        case LUA_TBOOLEAN:
            *out = lua_toboolean(_L, slot) != 0;
            return true;
        case LUA_TTABLE:
            return readTable(slot, out);
        default:
            return false;
        }
    }

    // A vector when entry 1 is not nil, else a string-keyed map.
    bool readTable(int slot, Value* out)
    {
        if (!enter(slot))
            return false;
        lua_pushinteger(_L, 1);
        lua_gettable(_L, slot);
        const bool isVector = !lua_isnil(_L, -1);
        lua_pop(_L, 1);
        if (isVector)
        {
            ValueVector vector;
            appendVector(slot, &vector);
            *out = std::move(vector);
        }
        else
        {
            ValueMap map;
            fillMap(slot, &map, stringKey);
            *out = std::move(map);
        }
        leave();
        return true;
    }

    void appendVector(int slot, ValueVector* out)
    {
        const int length = arrayLength(_L, slot);
        for (int i = 1; i <= length; ++i)
        {
            lua_rawgeti(_L, slot, i);
            Value entry;
            if (readEntry(lua_gettop(_L), &entry))
                out->push_back(std::move(entry));
            lua_pop(_L, 1);
        }
    }

    template<class Map, class KeyOf>
    void fillMap(int slot, Map* out, KeyOf keyOf)
    {
        lua_pushnil(_L);
        while (lua_next(_L, slot) != 0)
        {
            const int valueSlot = lua_gettop(_L);
            // The key is converted from a copy: lua_next continues from the key as it lies.
            if (const auto key = keyOf(_L, valueSlot - 1))
            {
                Value entry;
                if (readEntry(valueSlot, &entry))
                    out->insert_or_assign(*key, std::move(entry));
            }
            lua_pop(_L, 1);
        }
    }

    // Marks the table at the slot as being read; false when it may not be: nested too deep,
    // already being read further up, or no stack room left.
    bool enter(int slot)
    {
        const void* table = lua_topointer(_L, slot);
        if (_path.size() >= static_cast<size_t>(kMaxValueNesting) ||
            std::find(_path.begin(), _path.end(), table) != _path.end() ||
            !lua_checkstack(_L, kSlotsPerNesting))
            return false;
        _path.push_back(table);
        return true;
    }

    void leave() { _path.pop_back(); }

private:
    lua_State* _L;
    std::vector<const void*> _path;
};

// Writes Values as Lua values. Every push leaves exactly one value or, for what a container
// leaves out, none.
class ValueWriter
{
public:
    explicit ValueWriter(lua_State* L) : _L(L) {}

    // False, with nothing pushed, for a value of kind none and for a container nested too
    // deep or without stack room.
    bool pushEntry(const Value& value, int depth)
    {
        switch (value.getType())
        {
        case Value::Type::NONE:
            return false;
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            lua_pushnumber(_L, value.asDouble());
            return true;
        case Value::Type::BOOLEAN:
            lua_pushboolean(_L, value.asBool() ? 1 : 0);
            return true;
        case Value::Type::STRING:
        {
            const std::string text = value.asString();
            lua_pushlstring(_L, text.data(), text.size());
            return true;
        }
        case Value::Type::VECTOR:
        case Value::Type::MAP:
        case Value::Type::INT_KEY_MAP:
            if (depth >= kMaxValueNesting || !lua_checkstack(_L, kSlotsPerNesting))
                return false;
            pushContainer(value, depth);
            return true;
        }
        return false;
    }

    void pushContainer(const Value& value, int depth)
    {
        if (value.getType() == Value::Type::VECTOR)
            pushVector(value.asValueVector(), depth);
        else if (value.getType() == Value::Type::MAP)
            pushMap(value.asValueMap(), depth);
        else
            pushIntKeyMap(value.asIntKeyMap(), depth);
    }

    void pushVector(const ValueVector& vector, int depth)
    {
        lua_newtable(_L);
        int index = 1;
        for (const Value& entry : vector)
        {
            if (pushEntry(entry, depth + 1))
                lua_rawseti(_L, -2, index++);
        }
    }

    void pushMap(const ValueMap& map, int depth)
    {
        lua_newtable(_L);
        for (const auto& [key, entry] : map)
            setEntry(key, entry, depth);
    }

    void pushIntKeyMap(const ValueMapIntKey& map, int depth)
    {
        lua_newtable(_L);
        for (const auto& [key, entry] : map)
            setEntry(std::to_string(key), entry, depth);
    }

private:
    void setEntry(const std::string& key, const Value& entry, int depth)
    {
        lua_pushlstring(_L, key.data(), key.size());
        if (pushEntry(entry, depth + 1))
            lua_rawset(_L, -3);
        else
            lua_pop(_L, 1);
    }

    lua_State* _L;
};

// The slot of a table argument, or 0.
int tableSlot(lua_State* L, int lo, const void* out)
{
    if (L == nullptr || out == nullptr)
        return 0;
    const int slot = stackSlot(L, lo);
    return slot != 0 && lua_istable(L, slot) ? slot : 0;
}

} // namespace

bool luaval_to_ccvalue(lua_State* L, int lo, Value* ret)
{
    if (L == nullptr || ret == nullptr)
        return false;
    const int slot = stackSlot(L, lo);
    if (slot == 0)
        return true;
    if (lua_isnil(L, slot))
    {
        *ret = std::string();
        return true;
    }
    Value value;
    ValueReader reader(L);
    if (reader.readEntry(slot, &value))
        *ret = std::move(value);
    return true;
}

bool luaval_to_ccvaluevector(lua_State* L, int lo, ValueVector* ret)
{
    const int slot = tableSlot(L, lo, ret);
    if (slot == 0)
        return false;
    ValueReader reader(L);
    if (reader.enter(slot))
    {
        reader.appendVector(slot, ret);
        reader.leave();
    }
    return true;
}

bool luaval_to_ccvaluemap(lua_State* L, int lo, ValueMap* ret)
{
    const int slot = tableSlot(L, lo, ret);
    if (slot == 0)
        return false;
    ValueReader reader(L);
    if (reader.enter(slot))
    {
        reader.fillMap(slot, ret, stringKey);
        reader.leave();
    }
    return true;
}

bool luaval_to_ccvaluemapintkey(lua_State* L, int lo, ValueMapIntKey* ret)
{
    const int slot = tableSlot(L, lo, ret);
    if (slot == 0)
        return false;
    ValueReader reader(L);
    if (reader.enter(slot))
    {
        reader.fillMap(slot, ret, integerKey);
        reader.leave();
    }
    return true;
}

bool luavals_variadic_to_ccvaluevector(lua_State* L, int argc, ValueVector* ret)
{
    if (L == nullptr || ret == nullptr || argc == 0)
        return false;
    const int top = lua_gettop(L);
    const int last = argc < top ? argc + 1 : top;
    ValueReader reader(L);
    for (int position = 2; position <= last; ++position)
    {
        Value entry;
        if (reader.readEntry(position, &entry))
            ret->push_back(std::move(entry));
    }
    return true;
}

void ccvalue_to_luaval(lua_State* L, const Value& inValue)
{
    if (L == nullptr)
        return;
    ValueWriter writer(L);
    if (!writer.pushEntry(inValue, 0))
        lua_pushnil(L);
}

void ccvaluevector_to_luaval(lua_State* L, const ValueVector& inValue)
{
    if (L != nullptr)
        ValueWriter(L).pushVector(inValue, 0);
}

void ccvaluemap_to_luaval(lua_State* L, const ValueMap& inValue)
{
    if (L != nullptr)
        ValueWriter(L).pushMap(inValue, 0);
}

void ccvaluemapintkey_to_luaval(lua_State* L, const ValueMapIntKey& inValue)
{
    if (L != nullptr)
        ValueWriter(L).pushIntKeyMap(inValue, 0);
}
