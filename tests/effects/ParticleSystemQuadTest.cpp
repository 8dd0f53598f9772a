#include "effects/ParticleSystemQuad.h"

#include "effects/ParticleFixtures.h"
#include "effects/ParticlePreset.h"
#include "renderer/GLCallTable.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tesmo::test
{
namespace
{

// A texture of the size, opaque white, alpha not premultiplied.
Texture2D* whiteTexture(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xFF);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                          width, height, Size(static_cast<float>(width), static_cast<float>(height)));
    texture->autorelease();
    return texture;
}

// One slot's worth of live particles that never move or change.
ParticleSystemQuad* constantSystem(int count, float size, Texture2D* texture)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(count);
    system->setLife(1000.0f);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setEmissionRate(1e9f);
    system->setStartColor(Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    system->setEndColor(Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    system->setStartSize(size);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    if (texture != nullptr)
        system->setTexture(texture);
    return system;
}

sParticle particleAt(float size, float rotation, Color4F color)
{
    sParticle particle;
    particle.size = size;
    particle.rotation = rotation;
    particle.color = color;
    return particle;
}

using ParticleSystemQuadTest = SpriteResources;

TEST_F(ParticleSystemQuadTest, EverySlotIndexesItsTwoTriangles)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(3);
    const std::vector<GLushort> expected{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(expected, std::vector<GLushort>(system->getIndices(), system->getIndices() + 18));
}

TEST_F(ParticleSystemQuadTest, QuadsFollowSizeRotationAndColour)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(1);
    sParticle still = particleAt(10.0f, 0.0f, Color4F(1.0f, 0.5f, 0.0f, 0.5f));
    system->updateQuadWithParticle(&still, Vec2(100.0f, 50.0f));
    const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
    EXPECT_EQ(Vec3(95.0f, 45.0f, 0.0f), quad.bl.vertices);
    EXPECT_EQ(Vec3(105.0f, 55.0f, 0.0f), quad.tr.vertices);
    EXPECT_EQ(Color4B(255, 127, 0, 127), quad.bl.colors);

    sParticle turned = particleAt(10.0f, 90.0f, Color4F(1.0f, 0.5f, 0.0f, 0.5f));
    system->setOpacityModifyRGB(true);
    system->updateQuadWithParticle(&turned, Vec2(100.0f, 50.0f));
    EXPECT_NEAR(95.0f, quad.bl.vertices.x, 1e-4);
    EXPECT_NEAR(55.0f, quad.bl.vertices.y, 1e-4);
    EXPECT_EQ(Color4B(127, 63, 0, 127), quad.tr.colors);

    // Colours are not clamped while particles live, and scripts can set anything.
    system->setOpacityModifyRGB(false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    sParticle wild = particleAt(10.0f, 0.0f, Color4F(nan, 2.0f, -1.0f, 1e30f));
    system->updateQuadWithParticle(&wild, Vec2::ZERO);
    EXPECT_EQ(Color4B(0, 255, 0, 255), quad.tl.colors);
}

TEST_F(ParticleSystemQuadTest, TextureCoordinatesCoverTheRectangle)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(2);
    Texture2D* texture = whiteTexture(256, 128);
    system->setTexture(texture);
    const V3F_C4B_T2F_Quad& quad = system->getQuads()[1];
    EXPECT_EQ(0.0f, quad.tl.texCoords.u);
    EXPECT_EQ(0.0f, quad.tl.texCoords.v);
    EXPECT_EQ(1.0f, quad.br.texCoords.u);
    EXPECT_EQ(1.0f, quad.br.texCoords.v);

    const unsigned int references = texture->getReferenceCount();
    system->setTextureWithRect(texture, Rect(0, 0, 128, 64));
    EXPECT_EQ(references, texture->getReferenceCount());
    EXPECT_EQ(0.5f, quad.br.texCoords.u);

    // Nothing given, nothing changed.
    system->setTexture(nullptr);
    system->setTextureWithRect(nullptr, Rect(0, 0, 1, 1));
    system->setDisplayFrame(nullptr);
    EXPECT_EQ(texture, system->getTexture());
    EXPECT_EQ(0.5f, quad.br.texCoords.u);
    // A frame's texture is taken, its rectangle is not.
    Texture2D* other = whiteTexture(16, 16);
    system->setDisplayFrame(SpriteFrame::createWithTexture(other, Rect(0, 0, 4, 4)));
    EXPECT_EQ(other, system->getTexture());
    EXPECT_EQ(1.0f, quad.br.texCoords.u);
}

TEST_F(ParticleSystemQuadTest, ChangingTheCountRestartsEmission)
{
    ParticleSystemQuad* system = constantSystem(50, 4.0f, whiteTexture(2, 2));
    system->update(1.0f / 60.0f);
    ASSERT_EQ(50u, system->getParticleCount());
    system->setTotalParticles(100);
    EXPECT_EQ(100, system->getAllocatedParticles());
    EXPECT_EQ(0u, system->getParticleCount());
    EXPECT_EQ(1e9f, system->getEmissionRate());
    system->update(1.0f / 60.0f);
    EXPECT_EQ(100u, system->getParticleCount());

    system->setTotalParticles(50);
    EXPECT_EQ(100, system->getAllocatedParticles());
    EXPECT_EQ(50, system->getTotalParticles());
    system->setEmissionRate(0.0f);
    system->update(1.0f / 60.0f);
    EXPECT_EQ(0u, system->getParticleCount());

    system->setTotalParticles(20000);
    EXPECT_EQ(16384, system->getTotalParticles());
    ValueMap list = stillList(20000, 1.0f);
    EXPECT_EQ(16384, ParticleSystemQuad::create(list)->getTotalParticles());
}

TEST_F(ParticleSystemQuadTest, DescriptionNamesTagAndCount)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(200);
    system->setTag(3);
    EXPECT_EQ("<ParticleSystemQuad | Tag = 3, Total Particles = 200>", system->getDescription());
}

TEST_F(ParticleSystemQuadTest, TheDotReadsBackAsASoftWhiteDisc)
{
    ParticleSystemQuad* system = constantSystem(1, 32.0f, ParticlePreset::getDefaultTexture());
    system->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    system->setPosition(100.0f, 100.0f);
    show(system);
    // The first frame of a scene only enters it: the next one emits and draws.
    pass();
    ASSERT_EQ(1u, system->getParticleCount());
    const Rgba centre = HeadlessGL::readPixel(100, 100);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(239, centre[static_cast<size_t>(channel)], 1) << channel;
    for (const auto& [x, y] : {std::pair{84, 84}, std::pair{115, 84}, std::pair{84, 115}, std::pair{115, 115}})
    {
        const Rgba corner = HeadlessGL::readPixel(x, y);
        EXPECT_EQ(0, corner[0] + corner[1] + corner[2]) << x << "," << y;
    }
}

TEST_F(ParticleSystemQuadTest, OneSystemIsOneCommandAndTwoDrawsAbove10922Quads)
{
    Node* root = Node::create();
    ParticleSystemQuad* empty = constantSystem(10, 4.0f, whiteTexture(2, 2));
    empty->setEmissionRate(0.0f);
    root->addChild(empty);
    show(root);
    {
        GLCallRecorder calls;
        pass();
        EXPECT_EQ(0, calls.count(&GLCallTable::drawElements));
    }
    ParticleSystemQuad* system = constantSystem(12000, 2.0f, whiteTexture(2, 2));
    system->setPosVar(Vec2(300.0f, 400.0f));
    system->setPosition(320.0f, 480.0f);
    root->addChild(system);
    pass();
    ASSERT_EQ(12000u, system->getParticleCount());
    GLCallRecorder calls;
    pass();
    EXPECT_EQ(2, calls.count(&GLCallTable::drawElements));
}

TEST_F(ParticleSystemQuadTest, ATexturelessSystemQueuesNothing)
{
    ParticleSystemQuad* system = constantSystem(10, 4.0f, nullptr);
    GLCallRecorder calls;
    show(system);
    pass();
    EXPECT_EQ(10u, system->getParticleCount());
    EXPECT_EQ(0, calls.count(&GLCallTable::drawElements));
}

} // namespace
} // namespace tesmo::test
