/*
 * Lets texture tests draw on a headless GL context and read the colours back. SetUp brings the
 * base fixture up first, then puts blending, matrices and the colour buffer into a known state;
 * TearDown undoes its own part before the base goes. Tests draw with textures from makeTexture and
 * check the result through pixelAtQuarter.
 */
#pragma once

// Shared by the texture, atlas and texture-cache tests: a drawing fixture with the GPU probed,
// identity matrices and the process-wide texture settings restored afterwards.

#include "core/AutoreleasePool.h"
#include "core/Configuration.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tesmo::test
{

using Bytes = std::vector<std::uint8_t>;
using Pixel = std::array<std::uint8_t, 4>;

struct RefReleaser
{
    void operator()(Ref* object) const { object->release(); }
};
// Takes over the reference that new gives and releases it once. It never retains, so a borrowed
// pointer must not be put in it.
template<class T>
using RefPtr = std::unique_ptr<T, RefReleaser>;

class TextureGLTest : public HeadlessGL
{
protected:
    void SetUp() override
    {
        HeadlessGL::SetUp();
        // A fatal assertion in the base leaves only the base's own SetUp, so it has to be noticed
        // here before GL is used.
        if (HasFatalFailure())
            return;
        Configuration::getInstance()->gatherGPUInfo();
        // Built before any test counts GL calls.
        GLProgramCache::getInstance();
        GL::invalidateStateCache();
        GL::blendFunc(GL_ONE, GL_ZERO);
        Director* director = Director::getInstance();
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        _savedDefaultFormat = Texture2D::getDefaultAlphaPixelFormat();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override
    {
        Texture2D::setDefaultAlphaPixelFormat(_savedDefaultFormat);
        GL::enableVertexAttribs(0);
        // Autoreleased objects go while the base fixture is still up.
        PoolManager::getInstance()->getCurrentPool()->clear();
        HeadlessGL::TearDown();
    }

    // A texture of tightly packed pixels in the format, or a test failure.
    static RefPtr<Texture2D> makeTexture(const Bytes& pixels, Texture2D::PixelFormat format, int width,
                                         int height)
    {
        RefPtr<Texture2D> texture(new Texture2D());
        EXPECT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), format, width,
                                          height,
                                          Size(static_cast<float>(width), static_cast<float>(height))));
        return texture;
    }

    // Indices 0 and 1 give one and three quarters of a side, the middle of a quadrant: were kWidth
    // 64, x would be 16 or 48.
    static Pixel pixelAtQuarter(int quarterX, int quarterY)
    {
        return readPixel(kWidth / 4 + quarterX * kWidth / 2, kHeight / 4 + quarterY * kHeight / 2);
    }

private:
    Texture2D::PixelFormat _savedDefaultFormat = Texture2D::PixelFormat::AUTO;
};

} // namespace tesmo::test
