/*
 * Turns Lua arguments into engine values: numbers, strings, math and colour tables, font settings
 * and arrays. A reader first resolves its argument to a stack slot and checks its kind, mostly
 * through numberSlot() or tableSlot(), where 0 means refusal. Table readers then fetch fields one
 * at a time, and the array readers for strings, ints and floats share readArray(). Whatever is
 * pushed for a field or an entry is popped again before the next one, so the stack height is
 * unchanged on return, and nested readers can be called on a field's slot.
 */
#include "scripting/lua-bindings/manual/LuaToEngineConversions.h"

#include "core/NumericConversions.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

#include <algorithm>
#include <cstddef>
#include <limits>

using namespace tesmo;
using namespace tesmo::luaconv;

namespace
{

// The slot of a number argument, or 0.
int numberSlot(lua_State* L, int lo, const void* out)
{
    // The output pointer is tested here so that callers can write through it as soon as they get a
    // nonzero slot.
    if (L == nullptr || out == nullptr)
        return 0;
    const int slot = stackSlot(L, lo);
    return slot != 0 && lua_isnumber(L, slot) != 0 ? slot : 0;
}

template<class Int>
bool readSaturated(lua_State* L, int lo, Int* outValue)
{
    const int slot = numberSlot(L, lo, outValue);
    if (slot == 0)
        return false;
    *outValue = truncateSaturating<Int>(lua_tonumber(L, slot));
    return true;
}

// The slot of a table argument, or 0.
int tableSlot(lua_State* L, int lo, const void* out)
{
    if (L == nullptr || out == nullptr)
        return 0;
    // Callers go on using this slot after pushing fields and entries, so it has to be an absolute
    // index even when lo counts from the top; a relative one would point at the pushed value
    // instead.
    const int slot = stackSlot(L, lo);
    return slot != 0 && lua_istable(L, slot) ? slot : 0;
}

float floatField(lua_State* L, int table, const char* key)
{
    return narrowToFloat(fieldNumber(L, table, key));
}

uint8_t byteField(lua_State* L, int table, const char* key)
{
    // Values wrap instead of clamping: 300.9 is cut to 300 and keeps 44, 256 gives 0 and -1 gives
    // 255.
    return truncateToByte(fieldNumber(L, table, key));
}

// Calls read(fieldSlot) when table[key] is not nil. The pops are left out of destructors: a
// metamethod's error unwinds through here, and the stack then belongs to Lua.
template<class Read>
bool withPresentField(lua_State* L, int table, const char* key, Read read)
{
    // pushField() leaves one value on the stack and the pop below removes one, so read must leave
    // the height as it found it. The result tells only that the key was present, not that read
    // accepted its value.
    const int field = pushField(L, table, key);
    const bool present = !lua_isnil(L, field);
    if (present)
        read(field);
    lua_pop(L, 1);
    return present;
}

// The field's text when it is a string or a number, else "".
std::string textField(lua_State* L, int table, const char* key)
{
    const int field = pushField(L, table, key);
    std::string text = isText(L, field) ? readText(L, field) : std::string();
    lua_pop(L, 1);
    return text;
}

// The field truncated to int when it is numeric, else the fallback.
int intFieldOr(lua_State* L, int table, const char* key, int fallback)
{
    const int field = pushField(L, table, key);
    double number = 0.0;
    // The fallback covers a field of the wrong kind as well as a missing one, unlike a
    // withPresentField() read, which runs for whatever is not nil.
    const int value = readNumber(L, field, &number) ? truncateToInt(number) : fallback;
    lua_pop(L, 1);
    return value;
}

// Appends convert(slot) for each entry 1 to the raw length that accept(slot) takes.
template<class Element, class Accept, class Convert>
bool readArray(lua_State* L, int lo, std::vector<Element>* ret, Accept accept, Convert convert)
{
    const int table = tableSlot(L, lo, ret);
    if (table == 0)
        return false;
    // The length is taken once, before the loop, and without metamethods.
    const int length = arrayLength(L, table);
    for (int i = 1; i <= length; ++i)
    {
        lua_rawgeti(L, table, i);
        const int entry = lua_gettop(L);
        // Refused entries leave no gap, so positions may shift: reading {1, "x", 3} as ints
        // appends 1 and 3. The call still returns true, even when no entry was accepted.
        if (accept(entry))
            ret->push_back(convert(entry));
        lua_pop(L, 1);
    }
    return true;
}

} // namespace

// ---- Scalars and strings ----

bool luaval_to_int32(lua_State* L, int lo, int* outValue)
{
    const int slot = numberSlot(L, lo, outValue);
    if (slot == 0)
        return false;
    *outValue = truncateToInt(lua_tonumber(L, slot));
    return true;
}

bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue)
{
    // Negative numbers become 0 and 5000000000 becomes 4294967295; this differs from the 16-bit
    // reader below, which wraps.
    return readSaturated(L, lo, outValue);
}

bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue)
{
    int value = 0;
    // The null test is needed here because luaval_to_int32() is given the address of the local,
    // not outValue. Saturation comes before the cut to 16 bits: 3000000000 first becomes
    // 2147483647, whose low bits give 65535.
    if (outValue == nullptr || !luaval_to_int32(L, lo, &value))
        return false;
    *outValue = static_cast<uint16_t>(value);
    return true;
}

bool luaval_to_long(lua_State* L, int lo, long* outValue)
{
    // The limits follow the platform's long, which has 32 bits on Windows and 64 on most other
    // 64-bit systems, so a large number can saturate on one and not on the other.
    return readSaturated(L, lo, outValue);
}

bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue)
{
    return readSaturated(L, lo, outValue);
}

bool luaval_to_number(lua_State* L, int lo, double* outValue)
{
    const int slot = numberSlot(L, lo, outValue);
    if (slot == 0)
        return false;
    *outValue = lua_tonumber(L, slot);
    return true;
}

bool luaval_to_boolean(lua_State* L, int lo, bool* outValue)
{
    if (L == nullptr || outValue == nullptr)
        return false;
    const int slot = stackSlot(L, lo);
    // lua_toboolean() would call 0 or any string true, so other kinds are refused before it is
    // asked.
    if (slot == 0 || !(lua_isboolean(L, slot) || lua_isnil(L, slot)))
        return false;
    *outValue = lua_toboolean(L, slot) != 0;
    return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue)
{
    if (L == nullptr || outValue == nullptr)
        return false;
    const int slot = stackSlot(L, lo);
    // nil is accepted explicitly because it is not text; the line below turns it into an empty
    // string instead of passing it to readText().
    if (slot == 0 || !(isText(L, slot) || lua_isnil(L, slot)))
        return false;
    *outValue = lua_isnil(L, slot) ? std::string() : readText(L, slot);
    return true;
}

// ---- Math and colour tables ----

bool luaval_to_vec2(lua_State* L, int lo, Vec2* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->x = floatField(L, table, "x");
    outValue->y = floatField(L, table, "y");
    return true;
}

bool luaval_to_vec3(lua_State* L, int lo, Vec3* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->x = floatField(L, table, "x");
    outValue->y = floatField(L, table, "y");
    outValue->z = floatField(L, table, "z");
    return true;
}

bool luaval_to_vec4(lua_State* L, int lo, Vec4* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->x = floatField(L, table, "x");
    outValue->y = floatField(L, table, "y");
    outValue->z = floatField(L, table, "z");
    outValue->w = floatField(L, table, "w");
    return true;
}

bool luaval_to_size(lua_State* L, int lo, Size* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->width = floatField(L, table, "width");
    outValue->height = floatField(L, table, "height");
    return true;
}

bool luaval_to_rect(lua_State* L, int lo, Rect* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    // The script's table is flat while Rect nests its members: {x=1, y=2, width=30, height=40}
    // gives origin (1, 2) and size 30 by 40.
    outValue->origin.x = floatField(L, table, "x");
    outValue->origin.y = floatField(L, table, "y");
    outValue->size.width = floatField(L, table, "width");
    outValue->size.height = floatField(L, table, "height");
    return true;
}

bool luaval_to_color3b(lua_State* L, int lo, Color3B* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->r = byteField(L, table, "r");
    outValue->g = byteField(L, table, "g");
    outValue->b = byteField(L, table, "b");
    return true;
}

bool luaval_to_blendfunc(lua_State* L, int lo, BlendFunc* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    // Both factors are collected in locals first, so a table with a good "src" but no "dst" fails
    // without changing outValue.
    double factors[2] = {0.0, 0.0};
    const char* const keys[2] = {"src", "dst"};
    for (int i = 0; i < 2; ++i)
    {
        const int field = pushField(L, table, keys[i]);
        // Compares the exact type, so the string "1" is refused here although the plain number
        // readers would take it.
        const bool numeric = lua_type(L, field) == LUA_TNUMBER;
        if (numeric)
            factors[i] = lua_tonumber(L, field);
        // The pop comes before the early return, so a refused field does not stay on the stack.
        lua_pop(L, 1);
        if (!numeric)
            return false;
    }
    outValue->src = truncateSaturating<uint32_t>(factors[0]);
    outValue->dst = truncateSaturating<uint32_t>(factors[1]);
    return true;
}

bool luaval_to_color4b(lua_State* L, int lo, Color4B* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->r = byteField(L, table, "r");
    outValue->g = byteField(L, table, "g");
    outValue->b = byteField(L, table, "b");
    outValue->a = byteField(L, table, "a");
    return true;
}

bool luaval_to_color4f(lua_State* L, int lo, Color4F* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->r = floatField(L, table, "r");
    outValue->g = floatField(L, table, "g");
    outValue->b = floatField(L, table, "b");
    outValue->a = floatField(L, table, "a");
    return true;
}

bool luaval_to_affinetransform(lua_State* L, int lo, AffineTransform* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->a = floatField(L, table, "a");
    outValue->b = floatField(L, table, "b");
    outValue->c = floatField(L, table, "c");
    outValue->d = floatField(L, table, "d");
    outValue->tx = floatField(L, table, "tx");
    outValue->ty = floatField(L, table, "ty");
    return true;
}

// ---- Structures ----

bool luaval_to_fontdefinition(lua_State* L, int lo, FontDefinition* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    FontDefinition& font = *outValue;
    // These defaults must come before the reads, which write only when their field is present and
    // accepted. Members without a default here, such as _dimensions, keep the caller's value when
    // the table does not set them.
    font._shadow._shadowEnabled = false;
    font._stroke._strokeEnabled = false;
    font._fontFillColor = Color3B::WHITE;

    font._fontName = textField(L, table, "fontName");
    font._fontSize = 32;
    // The 32 stands only for a missing field: a present value that is not numeric reads as 0
    // through lua_tonumber().
    withPresentField(L, table, "fontSize",
                     [&](int field) { font._fontSize = truncateToInt(lua_tonumber(L, field)); });
    font._alignment = static_cast<TextHAlignment>(intFieldOr(L, table, "fontAlignmentH", 0));
    font._vertAlignment = static_cast<TextVAlignment>(intFieldOr(L, table, "fontAlignmentV", 0));
    // The nested reader's result is ignored: a fill colour that is not a table leaves the white
    // set above.
    withPresentField(L, table, "fontFillColor",
                     [&](int field) { luaval_to_color3b(L, field, &font._fontFillColor); });
    withPresentField(L, table, "fontDimensions",
                     [&](int field) { luaval_to_size(L, field, &font._dimensions); });

    FontShadow& shadow = font._shadow;
    // Presence and value are separate: shadowEnabled = false still counts as present, so the
    // shadow details below are read and stored while the shadow stays off. A value that is not a
    // boolean, such as 1, also leaves it off.
    const bool shadowKeyPresent = withPresentField(
        L, table, "shadowEnabled", [&](int field) { luaval_to_boolean(L, field, &shadow._shadowEnabled); });
    if (shadowKeyPresent)
    {
        if (shadow._shadowEnabled)
        {
            // Defaults go in before the single fields: {shadowEnabled = true, shadowBlur = 2} ends
            // with offset (5, 5), blur 2 and opacity 1.
            shadow._shadowOffset = Size(5.0f, 5.0f);
            shadow._shadowBlur = 1.0f;
            shadow._shadowOpacity = 1.0f;
        }
        withPresentField(L, table, "shadowOffset",
                         [&](int field) { luaval_to_size(L, field, &shadow._shadowOffset); });
        withPresentField(L, table, "shadowBlur",
                         [&](int field) { shadow._shadowBlur = narrowToFloat(lua_tonumber(L, field)); });
        withPresentField(L, table, "shadowOpacity",
                         [&](int field) { shadow._shadowOpacity = narrowToFloat(lua_tonumber(L, field)); });
    }

    FontStroke& stroke = font._stroke;
    withPresentField(L, table, "strokeEnabled",
                     [&](int field) { luaval_to_boolean(L, field, &stroke._strokeEnabled); });
    // Unlike the shadow, the stroke has its details read only when it is switched on; with
    // strokeEnabled = false a strokeSize in the table is ignored and the old size stays.
    if (stroke._strokeEnabled)
    {
        stroke._strokeSize = 1.0f;
        stroke._strokeColor = Color3B::BLUE;
        withPresentField(L, table, "strokeColor",
                         [&](int field) { luaval_to_color3b(L, field, &stroke._strokeColor); });
        withPresentField(L, table, "strokeSize",
                         [&](int field) { stroke._strokeSize = narrowToFloat(lua_tonumber(L, field)); });
    }
    return true;
}

bool luaval_to_ttfconfig(lua_State* L, int lo, TTFConfig* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    outValue->fontFilePath = textField(L, table, "fontFilePath");
    // intFieldOr() gives 0 for a wrong kind as well as for a missing field, so there is no default
    // of 32 as in the font definition above.
    outValue->fontSize = intFieldOr(L, table, "fontSize", 0);
    outValue->glyphs = static_cast<GlyphCollection>(intFieldOr(L, table, "glyphs", 1));
    outValue->customGlyphs = textField(L, table, "customGlyphs");
    // Pushed by hand because luaval_to_boolean() would leave the old value in place for a wrong
    // kind. The boolean test matters: lua_toboolean() alone would switch the field on for 0 or for
    // the string "false".
    const int distanceField = pushField(L, table, "distanceFieldEnabled");
    outValue->distanceFieldEnabled = lua_isboolean(L, distanceField) && lua_toboolean(L, distanceField) != 0;
    lua_pop(L, 1);
    outValue->outlineSize = intFieldOr(L, table, "outlineSize", 0);
    return true;
}

bool luaval_to_mat4(lua_State* L, int lo, Mat4* outValue)
{
    const int table = tableSlot(L, lo, outValue);
    if (table == 0)
        return false;
    // The matrix has 16 floats, so entries past the sixteenth are ignored. A table of three
    // entries sets m[0] to m[2] and nothing else.
    const int count = std::min(arrayLength(L, table), 16);
    for (int i = 0; i < count; ++i)
    {
        // Entry i + 1 lands in m[i], so Lua's fifth entry goes to m[4]. The read is raw, but a
        // non-numeric entry still overwrites its float with 0.
        lua_rawgeti(L, table, i + 1);
        double number = 0.0;
        outValue->m[i] = readNumber(L, -1, &number) ? narrowToFloat(number) : 0.0f;
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_array_of_vec2(lua_State* L, int lo, Vec2** points, int* numPoints)
{
    // tableSlot() can test only one output pointer, so numPoints is tested here as well.
    if (points == nullptr || numPoints == nullptr)
        return false;
    const int table = tableSlot(L, lo, points);
    if (table == 0)
        return false;
    // Read into a growing buffer first: a table's length can claim far more entries than it
    // holds, and the first entry that is not a point ends the read.
    std::vector<Vec2> read;
    const int length = arrayLength(L, table);
    // Success here does not mean that an array exists: callers must preset the pointer and the
    // count to tell an empty table apart and to keep delete[] valid.
    if (length == 0)
        return true;
    for (int i = 1; i <= length; ++i)
    {
        lua_rawgeti(L, table, i);
        Vec2 point;
        const bool ok = lua_istable(L, -1) && luaval_to_vec2(L, -1, &point);
        // Popped before ok is looked at, so that the failing path leaves the stack level too.
        lua_pop(L, 1);
        if (!ok)
            return false;
        read.push_back(point);
    }
    // Allocated only after every entry was read, so a bad entry in the middle leaves no array to
    // free and both outputs unchanged.
    auto* array = new Vec2[read.size()];
    std::copy(read.begin(), read.end(), array);
    *points = array;
    *numPoints = static_cast<int>(read.size());
    return true;
}

// ---- Vectors of strings and numbers ----

bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret)
{
    // Numbers count as text: {"a", 5, true} appends "a" and "5" and skips the boolean. nil is not
    // taken here, unlike in luaval_to_std_string().
    return readArray(
        L, lo, ret, [L](int entry) { return isText(L, entry); },
        [L](int entry) { return readText(L, entry); });
}

bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret)
{
    // Numeric strings are accepted and fractions are cut toward zero: {1.9, "7", {}, -2.5} appends
    // 1, 7 and -2.
    return readArray(
        L, lo, ret, [L](int entry) { return lua_isnumber(L, entry) != 0; },
        [L](int entry) { return truncateToInt(lua_tonumber(L, entry)); });
}

bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret)
{
    // Accepts the same entries as the int reader but keeps their fractions, within the precision
    // of float.
    return readArray(
        L, lo, ret, [L](int entry) { return lua_isnumber(L, entry) != 0; },
        [L](int entry) { return narrowToFloat(lua_tonumber(L, entry)); });
}
