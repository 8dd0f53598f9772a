#pragma once

#include "core/BlendFunc.h"
#include "core/Colors.h"
#include "core/math/AffineTransform.h"
#include "core/math/Mat4.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/math/Vec4.h"
#include "renderer/FontDefinition.h"
#include "sprites-text-menus/TTFConfig.h"

#include <cstdint>
#include <lua.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

// Readers of script arguments: each takes the Lua state, the stack index of the value (absolute
// or relative to the top) and where to put the result, and returns whether the value was of
// an accepted kind. A reader writes its result only on success, logs nothing, raises no error
// of its own and leaves the stack, the argument's slot included, as it found it. Readers that
// fill containers append. A null state or result pointer gives false.
//
// What each accepts: a number is a number or a numeric string; a string is a string, a
// number (as Lua writes it) or nil (as ""); a boolean is a boolean or nil (as false).
// Table fields are read with metamethods; a missing or non-numeric field reads as 0.

// Truncated toward zero and saturated to the result's range (NaN gives 0).
bool luaval_to_int32(lua_State* L, int lo, int* outValue);
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue);
// The low 16 bits of the int32 reading: -1 gives 65535, 70000 gives 4464.
bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue);
bool luaval_to_long(lua_State* L, int lo, long* outValue);
bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue);
bool luaval_to_number(lua_State* L, int lo, double* outValue);
bool luaval_to_boolean(lua_State* L, int lo, bool* outValue);
bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue);

// Tables with the fields of the type's members: x, y, z, w; width, height; x, y, width,
// height for rectangles; r, g, b, a (bytes keep the low 8 bits of the truncated number);
// a, b, c, d, tx, ty for affine transforms.
bool luaval_to_vec2(lua_State* L, int lo, tesmo::Vec2* outValue);
bool luaval_to_vec3(lua_State* L, int lo, tesmo::Vec3* outValue);
bool luaval_to_vec4(lua_State* L, int lo, tesmo::Vec4* outValue);
bool luaval_to_size(lua_State* L, int lo, tesmo::Size* outValue);
bool luaval_to_rect(lua_State* L, int lo, tesmo::Rect* outValue);
bool luaval_to_color3b(lua_State* L, int lo, tesmo::Color3B* outValue);
bool luaval_to_color4b(lua_State* L, int lo, tesmo::Color4B* outValue);
bool luaval_to_color4f(lua_State* L, int lo, tesmo::Color4F* outValue);
bool luaval_to_affinetransform(lua_State* L, int lo, tesmo::AffineTransform* outValue);
// A table whose "src" and "dst" are both numbers (truncated to the unsigned GL factors); any
// other value fails, so that a call with it is not made.
bool luaval_to_blendfunc(lua_State* L, int lo, tesmo::BlendFunc* outValue);

// A system-font request: no shadow, no stroke and a white fill unless the table says
// otherwise; size 32 and alignments 0 when missing. A shadow switched on starts at offset
// (5, 5), blur 1, opacity 1; a stroke switched on starts blue, size 1.
bool luaval_to_fontdefinition(lua_State* L, int lo, tesmo::FontDefinition* outValue);
// Every field is set: a missing path or custom glyph text is "", a missing size or outline 0,
// missing glyphs 1; the distance field is on only for the boolean true. The texts are copied.
bool luaval_to_ttfconfig(lua_State* L, int lo, tesmo::TTFConfig* outValue);
// Array entries 1 to 16 into the matrix's floats in memory order (a non-numeric entry gives
// 0); floats beyond the table's length keep their values.
bool luaval_to_mat4(lua_State* L, int lo, tesmo::Mat4* outValue);
// An array of point tables into a new array the caller frees with delete[]. An empty table
// succeeds without touching the outputs; an entry that is not a table fails, keeping nothing.
bool luaval_to_array_of_vec2(lua_State* L, int lo, tesmo::Vec2** points, int* numPoints);

// The array part, entries 1 to the raw length; entries of another kind are skipped.
bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret);
bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret);
bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret);
