#pragma once

#include "core/Colors.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"

namespace tesmo
{

// Vertex layouts handed to GL as they lie in memory: no padding, no virtual functions, and
// default construction gives all zeros.

// A texture coordinate.
struct Tex2F
{
    float u = 0.0f;
    float v = 0.0f;

    constexpr Tex2F() = default;
    constexpr Tex2F(float s, float t) : u(s), v(t) {}
};

// A 2D vertex with colour and texture coordinate, 20 bytes.
struct V2F_C4B_T2F
{
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// A 3D vertex with colour and texture coordinate, 24 bytes.
struct V3F_C4B_T2F
{
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// The engine's textured quad, 96 bytes. Index pattern per quad i: 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1.
struct V3F_C4B_T2F_Quad
{
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(Tex2F) == 8);
static_assert(sizeof(V2F_C4B_T2F) == 20);
static_assert(sizeof(V3F_C4B_T2F) == 24);
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96);

} // namespace tesmo
