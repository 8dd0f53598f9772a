/*
 * Turns the input into a stack of Lua values, then hands every stack slot to each Lua-to-C++
 * reader, whatever type the slot holds. Traps catch a reader that changes the stack height and a
 * Value that does not survive the trip through Lua. One Lua state serves all inputs, so each run
 * ends by emptying the stack and collecting the garbage.
 */
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace tesmo;

namespace
{

lua_State* conversionState()
{
    static lua_State* state = luaL_newstate();
    return state;
}

class Input
{
public:
    Input(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    bool done() const { return _position >= _size; }
    // Past the end this yields zeros, so a number or text cut short is padded instead of failing.
    uint8_t byte() { return done() ? 0 : _data[_position++]; }

    double number()
    {
        uint8_t bytes[sizeof(double)] = {};
        for (uint8_t& b : bytes)
            b = byte();
        double value = 0.0;
        std::memcpy(&value, bytes, sizeof value);
        // A NaN cannot be a table key; keep every number usable as one.
        return std::isnan(value) ? 0.0 : value;
    }

    std::string text()
    {
        // The length is 0 to 15: a byte of 37 gives 5 characters, which may include NULs.
        std::string result(byte() % 16, '\0');
        for (char& c : result)
            c = static_cast<char>(byte());
        return result;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _position = 0;
};

// At this height a pushing step does nothing and reads no operand, so the byte after it becomes
// the next step.
constexpr int kMaxValues = 48;

// Each input byte is one step of a small machine that builds Lua values on the stack: push a
// scalar or a new table, store a key and a value into a table, append to one, or copy a value
// (which lets tables hold themselves).
void buildValues(lua_State* L, Input& input)
{
    while (!input.done())
    {
        const int top = lua_gettop(L);
        const bool room = top < kMaxValues;
        switch (input.byte() % 9)
        {
        case 0:
            if (room)
                lua_pushnumber(L, input.number());
            break;
        case 1:
            if (room)
                lua_pushnumber(L, static_cast<int>(input.byte()) - 128);
            // Whole numbers from -128 to 127, so a byte of 130 pushes 2; these often serve as
            // array indices.
            break;
        case 2:
            if (room)
            {
                const std::string text = input.text();
                lua_pushlstring(L, text.data(), text.size());
            }
            break;
        case 3:
            if (room)
                lua_pushboolean(L, input.byte() & 1);
            break;
        case 4:
            if (room)
                lua_pushnil(L);
            break;
        case 5:
            if (room)
                lua_newtable(L);
            break;
        case 6: // table[key] = value
            // The table lies below the key and the value, and rawset pops those two. A nil key
            // would raise a Lua error, and no protected call surrounds this code.
            if (top >= 3 && lua_istable(L, top - 2) && !lua_isnil(L, top - 1))
                lua_rawset(L, top - 2);
            else if (top >= 2)
                lua_pop(L, 2);
            break;
        case 7: // table[#table + 1] = value
            // A table of length 3 gets the value at index 4. Without a table below it, the value
            // is dropped.
            if (top >= 2 && lua_istable(L, top - 1))
                lua_rawseti(L, top - 1, static_cast<int>(lua_objlen(L, top - 1)) + 1);
            else if (top >= 1)
                lua_pop(L, 1);
            break;
        case 8:
            // Picks a slot from 1 to top: with 5 values, a byte of 7 copies slot 3. The check on
            // top also keeps the modulo from dividing by zero.
            if (room && top >= 1)
                lua_pushvalue(L, 1 + input.byte() % top);
            break;
        }
    }
}

// Every reader must leave the stack as it found it.
template<class T, class Reader>
void read(lua_State* L, int slot, Reader reader)
{
    T result{};
    const int top = lua_gettop(L);
    // The reader's answer is ignored, since refusing a value is as good as converting it; only the
    // stack height counts.
    reader(L, slot, &result);
    if (lua_gettop(L) != top)
        __builtin_trap();
}

// A Value read from Lua, written back and read again, reaches a fixed point after one trip.
void checkValueTrip(lua_State* L, int slot)
{
    Value first;
    luaval_to_ccvalue(L, slot, &first);
    ccvalue_to_luaval(L, first);
    Value second;
    luaval_to_ccvalue(L, -1, &second);
    ccvalue_to_luaval(L, second);
    Value third;
    luaval_to_ccvalue(L, -1, &third);
    // Removes the two values written back, so the slots still to be read keep their places.
    lua_pop(L, 2);
    if (!(second == third))
        __builtin_trap();
}

void readEverything(lua_State* L, int slot)
{
    read<int>(L, slot, luaval_to_int32);
    read<unsigned int>(L, slot, luaval_to_uint32);
    read<uint16_t>(L, slot, luaval_to_uint16);
    read<long>(L, slot, luaval_to_long);
    read<double>(L, slot, luaval_to_number);
    read<bool>(L, slot, luaval_to_boolean);
    read<std::string>(L, slot, luaval_to_std_string);
    read<Vec2>(L, slot, luaval_to_vec2);
    read<Vec3>(L, slot, luaval_to_vec3);
    read<Vec4>(L, slot, luaval_to_vec4);
    read<Rect>(L, slot, luaval_to_rect);
    read<Color3B>(L, slot, luaval_to_color3b);
    read<Color4B>(L, slot, luaval_to_color4b);
    read<Color4F>(L, slot, luaval_to_color4f);
    read<AffineTransform>(L, slot, luaval_to_affinetransform);
    read<FontDefinition>(L, slot, luaval_to_fontdefinition);
    read<TTFConfig>(L, slot, luaval_to_ttfconfig);
    read<Mat4>(L, slot, luaval_to_mat4);
    read<std::vector<std::string>>(L, slot, luaval_to_std_vector_string);
    read<std::vector<int>>(L, slot, luaval_to_std_vector_int);
    read<std::vector<float>>(L, slot, luaval_to_std_vector_float);
    read<ValueVector>(L, slot, luaval_to_ccvaluevector);
    read<ValueMap>(L, slot, luaval_to_ccvaluemap);
    read<ValueMapIntKey>(L, slot, luaval_to_ccvaluemapintkey);

    Vec2* points = nullptr;
    int count = 0;
    luaval_to_array_of_vec2(L, slot, &points, &count);
    // The array is the caller's to delete; if none was made, points is still null and this does
    // nothing.
    delete[] points;

    checkValueTrip(L, slot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = conversionState();
    Input input(data, size);
    buildValues(L, input);
    const int top = lua_gettop(L);
    for (int slot = 1; slot <= top; ++slot)
        readEverything(L, slot);
    ValueVector arguments;
    luavals_variadic_to_ccvaluevector(L, top - 1, &arguments);
    // Clearing comes before collecting, because values on the stack are still reachable and would
    // survive into the next input.
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
