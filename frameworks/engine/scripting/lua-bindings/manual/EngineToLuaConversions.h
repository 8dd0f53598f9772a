#pragma once

#include "3d/MeshVertexAttrib.h"
#include "core/BlendFunc.h"
#include "core/Colors.h"
#include "core/math/AffineTransform.h"
#include "core/math/Mat4.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "renderer/FontDefinition.h"
#include "sprites-text-menus/TTFConfig.h"

#include <lua.hpp>
#include <string>
#include <vector>

namespace tesmo
{
struct Uniform;
struct VertexAttrib;
} // namespace tesmo

// Writers of results: each pushes exactly one new table holding the value (fields set raw,
// numbers as Lua numbers, unsigned fields never negative), the mirror of the reader of the
// same type. With a null state they do nothing.

void vec2_to_luaval(lua_State* L, const tesmo::Vec2& vec2);
void vec3_to_luaval(lua_State* L, const tesmo::Vec3& vec3);
void size_to_luaval(lua_State* L, const tesmo::Size& size);
// x and y of the origin, width and height of the size.
void rect_to_luaval(lua_State* L, const tesmo::Rect& rect);
void color3b_to_luaval(lua_State* L, const tesmo::Color3B& color);
void color4b_to_luaval(lua_State* L, const tesmo::Color4B& color);
void color4f_to_luaval(lua_State* L, const tesmo::Color4F& color);
void affinetransform_to_luaval(lua_State* L, const tesmo::AffineTransform& transform);
// src and dst.
void blendfunc_to_luaval(lua_State* L, const tesmo::BlendFunc& func);
// size, type, vertexAttrib, attribSizeBytes.
void mesh_vertex_attrib_to_luaval(lua_State* L, const tesmo::MeshVertexAttrib& attrib);
// An array of the 16 floats in memory order.
void mat4_to_luaval(lua_State* L, const tesmo::Mat4& mat);
// location, size, type, name.
void uniform_to_luaval(lua_State* L, const tesmo::Uniform& uniform);
// index, size, type, name.
void vertexattrib_to_luaval(lua_State* L, const tesmo::VertexAttrib& attrib);
void ttfconfig_to_luaval(lua_State* L, const tesmo::TTFConfig& config);
// The keys luaval_to_fontdefinition reads, colours and sizes as nested tables.
void fontdefinition_to_luaval(lua_State* L, const tesmo::FontDefinition& font);
void ccvector_std_string_to_luaval(lua_State* L, const std::vector<std::string>& strings);
