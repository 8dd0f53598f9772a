/*
 * Keeps older global names for zero geometry, colours, blending, shader strings and axis vectors
 * usable beside the current ones. The value constants are inline constexpr, so they are complete
 * here, work in constant expressions and are one object across the whole program. The string names
 * are only declared; DeprecatedConstants.cpp defines them from GLProgram.
 */
#pragma once

#include "core/BlendFunc.h"
#include "core/Colors.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"

// The constants' old names, kept so that code written against them still builds. Each holds
// the value of the constant it stands for and never changes.

namespace tesmo
{

// Copies of the values, not references: this builds only as long as the current constants are
// themselves constant expressions.
inline constexpr Vec2 CCPointZero = Vec2::ZERO;
inline constexpr Size CCSizeZero = Size::ZERO;
inline constexpr Rect CCRectZero = Rect::ZERO;

inline constexpr Color3B ccWHITE = Color3B::WHITE;
inline constexpr Color3B ccYELLOW = Color3B::YELLOW;
inline constexpr Color3B ccGREEN = Color3B::GREEN;
inline constexpr Color3B ccBLUE = Color3B::BLUE;
inline constexpr Color3B ccRED = Color3B::RED;
inline constexpr Color3B ccMAGENTA = Color3B::MAGENTA;
inline constexpr Color3B ccBLACK = Color3B::BLACK;
inline constexpr Color3B ccORANGE = Color3B::ORANGE;
inline constexpr Color3B ccGRAY = Color3B::GRAY;

inline constexpr BlendFunc kCCBlendFuncDisable = BlendFunc::DISABLE;

// Keys of the built-in programs.
extern const char* const kCCShader_PositionTextureColor;
// The value is set in one source file, so unlike the constants above it cannot be used where the
// language asks for a constant expression.
extern const char* const kCCShader_PositionTextureColorAlphaTest;
extern const char* const kCCShader_PositionColor;
extern const char* const kCCShader_PositionTexture;
extern const char* const kCCShader_PositionTexture_uColor;
extern const char* const kCCShader_PositionTextureA8Color;
extern const char* const kCCShader_Position_uColor;
extern const char* const kCCShader_PositionLengthTexureColor;

// Built-in uniform and attribute names.
extern const char* const kCCUniformPMatrix_s;
extern const char* const kCCUniformMVMatrix_s;
extern const char* const kCCUniformMVPMatrix_s;
extern const char* const kCCUniformTime_s;
extern const char* const kCCUniformSinTime_s;
extern const char* const kCCUniformCosTime_s;
extern const char* const kCCUniformRandom01_s;
extern const char* const kCCUniformSampler_s;
extern const char* const kCCUniformAlphaTestValue;
extern const char* const kCCAttributeNameColor;
extern const char* const kCCAttributeNamePosition;
extern const char* const kCCAttributeNameTexCoord;

// The old math library's unit vectors.
inline constexpr Vec3 KM_VEC3_NEG_Z{0.0f, 0.0f, -1.0f};
// The axis vectors are written out by component, x first. Only the zero vectors here are taken
// from a current constant, so a change to the constants of Vec3 or Vec2 would not reach the
// others.
inline constexpr Vec3 KM_VEC3_POS_Z{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 KM_VEC3_POS_Y{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 KM_VEC3_NEG_Y{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 KM_VEC3_NEG_X{-1.0f, 0.0f, 0.0f};
inline constexpr Vec3 KM_VEC3_POS_X{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 KM_VEC3_ZERO = Vec3::ZERO;
inline constexpr Vec2 KM_VEC2_POS_Y{0.0f, 1.0f};
inline constexpr Vec2 KM_VEC2_NEG_Y{0.0f, -1.0f};
inline constexpr Vec2 KM_VEC2_NEG_X{-1.0f, 0.0f};
inline constexpr Vec2 KM_VEC2_POS_X{1.0f, 0.0f};
inline constexpr Vec2 KM_VEC2_ZERO = Vec2::ZERO;

} // namespace tesmo
