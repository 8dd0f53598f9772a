/*
 * Holds colours in three layouts, opaque bytes, bytes with alpha and floats with alpha, and
 * converts between them. The conversions are explicit, so one that drops alpha or precision shows
 * at the call. They are constexpr and defined here except floats to bytes, whose clamping is in
 * Colors.cpp; floats reach Color3B in two steps, through Color4B. The byte and float constants are
 * set separately, so equal names need not convert into equal values.
 */
#pragma once

#include <cstdint>

namespace tesmo
{

// Declared ahead because Color3B refers to Color4B, and Color4B to Color4F, before those are
// complete; a reference needs no more than the name.
struct Color4B;
struct Color4F;

// The three colour types convert into one another, so they live together.

// An opaque byte colour; nodes pair it with a separate opacity.
struct Color3B
{
    // The default colour is black and equals BLACK, as there is no alpha to differ.
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    // Drops the alpha.
    explicit constexpr Color3B(const Color4B& color);

    constexpr bool operator==(const Color3B& other) const
    {
        return r == other.r && g == other.g && b == other.b;
    }
    constexpr bool operator!=(const Color3B& other) const { return !(*this == other); }
    // Equal when r, g and b match and the other colour is opaque.
    constexpr bool operator==(const Color4B& other) const;
    constexpr bool operator!=(const Color4B& other) const { return !(*this == other); }

    // Only declared here, since a constexpr member of the class's own type cannot be defined while
    // the class is incomplete; the values follow at the end of the header.
    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

// A byte colour with alpha, as vertices carry it.
struct Color4B
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    // Zero by default, so a default Color4B is transparent black and differs from BLACK, whose
    // alpha is 255.
    uint8_t a = 0;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    // Opaque.
    explicit constexpr Color4B(const Color3B& color) : r(color.r), g(color.g), b(color.b), a(255) {}
    // Each component clamped to 0..1, times 255, truncated.
    explicit Color4B(const Color4F& color);

    constexpr bool operator==(const Color4B& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    constexpr bool operator!=(const Color4B& other) const { return !(*this == other); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// A float colour, nominally 0 to 1 per component, for drawing and clearing.
struct Color4F
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha)
    {
    }
    // Each component divided by 255, opaque.
    explicit constexpr Color4F(const Color3B& color)
        : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(1.0f)
    {
    }
    // Each component divided by 255.
    explicit constexpr Color4F(const Color4B& color)
        : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f)
    {
    }

    // Compares floats exactly: colours that differ by rounding are unequal, and one with a NaN
    // component does not equal even itself.
    constexpr bool operator==(const Color4F& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    constexpr bool operator!=(const Color4F& other) const { return !(*this == other); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

// Defined once Color4B is complete, because it reads that type's members.
constexpr Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

// Color3B::RED equals Color4B{255, 0, 0, 255} but not Color4B{255, 0, 0, 128}, as a Color3B stands
// for an opaque colour.
constexpr bool Color3B::operator==(const Color4B& other) const
{
    return r == other.r && g == other.g && b == other.b && other.a == 255;
}

inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
// 0.5 times 255 is 127.5, truncated to 127, so Color4B(ORANGE) equals Color4B::ORANGE. The other
// way, 127 / 255 is about 0.498, so Color4F(Color4B::ORANGE) does not equal this.
inline constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
// 0.65 times 255 is 165.75, truncated to 165, while the byte constants hold 166: Color4B(GRAY)
// does not equal Color4B::GRAY.
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

} // namespace tesmo
