#pragma once

#include "platform/linux/GLSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tesmo::test
{

// Fixture for tests that draw: one offscreen GL ES 2.0 surface per test program,
// opened on first use and current in every test. Each test starts with the
// surface at kWidth x kHeight and no pending GL error, and fails when it leaves
// one behind.
class HeadlessGL : public ::testing::Test
{
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 256;

    // The program's surface; null when it could not be opened (logged).
    static platform::GLSurface* surface();

    // RGBA bytes of a rectangle of the bound frame buffer, rows bottom up as GL
    // returns them.
    static std::vector<std::uint8_t> readPixels(int x, int y, int width, int height);
    // R, G, B, A of one pixel, x and y from the bottom left.
    static std::array<std::uint8_t, 4> readPixel(int x, int y);

protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace tesmo::test
