/*
 * Compares the ready-made particle presets with tables of the values they should carry. Each table
 * row holds a function that creates the preset, so one loop can check every kind through the
 * common quad system class. Positions are stored relative to the window and worked out against its
 * actual size. The last test instead runs the explosion step by step, counting its particles until
 * it stops.
 */
#include "effects/ParticleExplosion.h"
#include "effects/ParticleFire.h"
#include "effects/ParticleFireworks.h"
#include "effects/ParticleFixtures.h"
#include "effects/ParticleFlower.h"
#include "effects/ParticleGalaxy.h"
#include "effects/ParticleMeteor.h"
#include "effects/ParticlePreset.h"
#include "effects/ParticleRain.h"
#include "effects/ParticleSmoke.h"
#include "effects/ParticleSnow.h"
#include "effects/ParticleSpiral.h"
#include "effects/ParticleSun.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <functional>

namespace tesmo::test
{
namespace
{

using ParticlePresetTest = SpriteResources;

TEST_F(ParticlePresetTest, EveryPresetHasItsCountAndTheDot)
{
    struct Case
    {
        const char* name;
        // Each create() returns its own class, and the lambda's result converts to the common
        // base, so that one function type serves all rows.
        std::function<ParticleSystemQuad*()> create;
        int count;
        bool additive;
    };
    const std::vector<Case> cases = {
        {"fire", [] { return ParticleFire::create(); }, 250, true},
        {"fireworks", [] { return ParticleFireworks::create(); }, 1500, false},
        {"sun", [] { return ParticleSun::create(); }, 350, true},
        {"galaxy", [] { return ParticleGalaxy::create(); }, 200, true},
        {"flower", [] { return ParticleFlower::create(); }, 250, true},
        {"meteor", [] { return ParticleMeteor::create(); }, 150, true},
        {"spiral", [] { return ParticleSpiral::create(); }, 500, false},
        {"explosion", [] { return ParticleExplosion::create(); }, 700, false},
        {"smoke", [] { return ParticleSmoke::create(); }, 200, false},
        {"snow", [] { return ParticleSnow::create(); }, 700, false},
        {"rain", [] { return ParticleRain::create(); }, 1000, false},
    };
    // Fetched before any preset exists. The pointer comparisons below then show that the presets
    // share this one texture and do not each build their own.
    Texture2D* dot = ParticlePreset::getDefaultTexture();
    ASSERT_NE(nullptr, dot);
    EXPECT_TRUE(dot->hasPremultipliedAlpha());
    EXPECT_EQ(32, dot->getPixelsWide());
    for (const Case& item : cases)
    {
        ParticleSystemQuad* system = item.create();
        ASSERT_NE(nullptr, system) << item.name;
        EXPECT_EQ(item.count, system->getTotalParticles()) << item.name;
        EXPECT_EQ(dot, system->getTexture()) << item.name;
        EXPECT_EQ(item.additive, system->isBlendAdditive()) << item.name;
        EXPECT_EQ(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE, system->getEndSize()) << item.name;
    }
    // The cache must still hand out the same object under its key after all the presets have been
    // made.
    EXPECT_EQ(dot, director->getTextureCache()->getTextureForKey(ParticlePreset::kDefaultTextureKey));
}

TEST_F(ParticlePresetTest, FireRisesFromTheBottomWithPremultipliedColours)
{
    ParticleFire* fire = ParticleFire::create();
    EXPECT_EQ(Vec2(director->getWinSize().width / 2.0f, 60.0f), fire->getPosition());
    // 250 particles over a life of 3 s give 83.33 a second.
    EXPECT_NEAR(83.33f, fire->getEmissionRate(), 0.01f);
    EXPECT_EQ(BlendFunc::ADDITIVE, fire->getBlendFunc());
    EXPECT_TRUE(fire->isOpacityModifyRGB());

    ParticleSun* sun = ParticleSun::create();
    EXPECT_EQ(BlendFunc::ADDITIVE, sun->getBlendFunc());
    // Sun has the same blend function as fire but the opposite flag, so the flag cannot be worked
    // out from the blend function alone.
    EXPECT_FALSE(sun->isOpacityModifyRGB());

    // The rate of snow is fixed and does not follow from the count: 100 particles over its life of
    // 45 s would give only about 2.2 a second.
    EXPECT_EQ(10.0f, ParticleSnow::createWithTotalParticles(100)->getEmissionRate());
    EXPECT_EQ(50, ParticleSun::createWithTotalParticles(50)->getTotalParticles());
}

// A place on the window: a fraction of its width and height, then points added.
struct WindowPlace
{
    // Snow's position has the fraction (0.5, 1) and the offset (0, 10), which is the middle of the
    // top edge and then 10 points above it.
    Vec2 fraction;
    Vec2 offset;
};

// The rows fill these fields by position, so the order here must match the table. Two neighbouring
// floats swapped in only one of the two places would still compile.
struct PresetValues
{
    const char* name;
    std::function<ParticleSystemQuad*()> create;
    float duration;
    Vec2 gravity;
    float speed, speedVar;
    float radial, radialVar;
    float tangential, tangentialVar;
    float angle, angleVar;
    WindowPlace position;
    WindowPlace positionVar;
    float life, lifeVar;
    float startSize, startSizeVar;
    // Usually the count divided by the life, as in 200 / 4 = 50 for smoke. Explosion divides by
    // its duration instead, 700 / 0.1 = 7000, while snow and rain have fixed rates of 10 and 20.
    float emissionRate;
    Color4F startColor, startColorVar, endColor, endColorVar;
};

// The label tells which of a preset's four colours differs, and the trace set by the caller tells
// which preset.
void expectColour(const Color4F& expected, const Color4F& actual, const char* which)
{
    EXPECT_FLOAT_EQ(expected.r, actual.r) << which;
    EXPECT_FLOAT_EQ(expected.g, actual.g) << which;
    EXPECT_FLOAT_EQ(expected.b, actual.b) << which;
    EXPECT_FLOAT_EQ(expected.a, actual.a) << which;
}

TEST_F(ParticlePresetTest, EveryPresetCarriesEachValueOfItsDefinition)
{
    // Serves mostly as the position variance of presets that emit from a single point.
    const WindowPlace origin{Vec2::ZERO, Vec2::ZERO};
    const WindowPlace middle{Vec2(0.5f, 0.5f), Vec2::ZERO};
    const Color4F none(0, 0, 0, 0);
    const Color4F black(0, 0, 0, 1);
    const std::vector<PresetValues> presets = {
        {"fire", [] { return ParticleFire::create(); }, -1, Vec2(0, 0), 60, 20, 0, 0, 0, 0, 90, 10,
         {Vec2(0.5f, 0), Vec2(0, 60)}, {Vec2::ZERO, Vec2(40, 20)}, 3, 0.25f, 54, 10, 250.0f / 3.0f,
         Color4F(0.76f, 0.25f, 0.12f, 1), none, black, none},
        {"fireworks", [] { return ParticleFireworks::create(); }, -1, Vec2(0, -90), 180, 50, 0, 0, 0, 0, 90, 20,
         middle, origin, 3.5f, 1, 8, 2, 1500.0f / 3.5f, Color4F(0.5f, 0.5f, 0.5f, 1), Color4F(0.5f, 0.5f, 0.5f, 0.1f),
         Color4F(0.1f, 0.1f, 0.1f, 0.2f), Color4F(0.1f, 0.1f, 0.1f, 0.2f)},
        {"sun", [] { return ParticleSun::create(); }, -1, Vec2(0, 0), 20, 5, 0, 0, 0, 0, 90, 360, middle, origin, 1,
         0.5f, 30, 10, 350, Color4F(0.76f, 0.25f, 0.12f, 1), none, black, none},
        {"galaxy", [] { return ParticleGalaxy::create(); }, -1, Vec2(0, 0), 60, 10, -80, 0, 80, 0, 90, 360, middle,
         origin, 4, 1, 37, 10, 50, Color4F(0.12f, 0.25f, 0.76f, 1), none, black, none},
        {"flower", [] { return ParticleFlower::create(); }, -1, Vec2(0, 0), 80, 10, -60, 0, 15, 0, 90, 360, middle,
         origin, 4, 1, 30, 10, 62.5f, Color4F(0.5f, 0.5f, 0.5f, 1), Color4F(0.5f, 0.5f, 0.5f, 0.5f), black, none},
        {"meteor", [] { return ParticleMeteor::create(); }, -1, Vec2(-200, 200), 15, 5, 0, 0, 0, 0, 90, 360, middle,
         origin, 2, 1, 60, 10, 75, Color4F(0.2f, 0.4f, 0.7f, 1), Color4F(0, 0, 0.2f, 0.1f), black, none},
        {"spiral", [] { return ParticleSpiral::create(); }, -1, Vec2(0, 0), 150, 0, -380, 0, 45, 0, 90, 0, middle,
         origin, 12, 0, 20, 0, 500.0f / 12.0f, Color4F(0.5f, 0.5f, 0.5f, 1), Color4F(0.5f, 0.5f, 0.5f, 0),
         Color4F(0.5f, 0.5f, 0.5f, 1), Color4F(0.5f, 0.5f, 0.5f, 0)},
        {"explosion", [] { return ParticleExplosion::create(); }, 0.1f, Vec2(0, 0), 70, 40, 0, 0, 0, 0, 90, 360,
         middle, origin, 5, 2, 15, 10, 7000, Color4F(0.7f, 0.1f, 0.2f, 1), Color4F(0.5f, 0.5f, 0.5f, 0),
         Color4F(0.5f, 0.5f, 0.5f, 0), Color4F(0.5f, 0.5f, 0.5f, 0)},
        {"smoke", [] { return ParticleSmoke::create(); }, -1, Vec2(0, 0), 25, 10, 0, 0, 0, 0, 90, 5,
         {Vec2(0.5f, 0), Vec2::ZERO}, {Vec2::ZERO, Vec2(20, 0)}, 4, 1, 60, 10, 50, Color4F(0.8f, 0.8f, 0.8f, 1),
         Color4F(0.02f, 0.02f, 0.02f, 0), black, none},
        {"snow", [] { return ParticleSnow::create(); }, -1, Vec2(0, -1), 5, 1, 0, 1, 0, 1, -90, 5,
         {Vec2(0.5f, 1), Vec2(0, 10)}, {Vec2(0.5f, 0), Vec2::ZERO}, 45, 15, 10, 5, 10, Color4F(1, 1, 1, 1), none,
         Color4F(1, 1, 1, 0), none},
        {"rain", [] { return ParticleRain::create(); }, -1, Vec2(10, -10), 130, 30, 0, 1, 0, 1, -90, 5,
         {Vec2(0.5f, 1), Vec2::ZERO}, {Vec2(0.5f, 0), Vec2::ZERO}, 4.5f, 0, 4, 2, 20, Color4F(0.7f, 0.8f, 1, 1), none,
         Color4F(0.7f, 0.8f, 1, 0.5f), none},
    };
    // A window wider than tall, so that a width taken for a height shows.
    const Size window = director->getWinSize();
    // In a square window a mix-up of width and height would pass, so the test stops here if the
    // sides are equal.
    ASSERT_NE(window.width, window.height);
    // Also used for the variances. Rain's fraction (0.5, 0) gives half the window's width, so its
    // drops start anywhere along the top edge, up to that far on either side of the middle.
    const auto at = [&window](const WindowPlace& place)
    { return Vec2(place.fraction.x * window.width + place.offset.x, place.fraction.y * window.height + place.offset.y); };
    for (const PresetValues& p : presets)
    {
        // Adds the preset's name to each failure in this pass of the loop, including those inside
        // expectColour.
        SCOPED_TRACE(p.name);
        ParticleSystemQuad* system = p.create();
        ASSERT_NE(nullptr, system);
        EXPECT_EQ(ParticleSystem::Mode::GRAVITY, system->getEmitterMode());
        EXPECT_EQ(ParticleSystem::PositionType::FREE, system->getPositionType());
        EXPECT_FLOAT_EQ(p.duration, system->getDuration());
        EXPECT_EQ(p.gravity, system->getGravity());
        EXPECT_FLOAT_EQ(p.speed, system->getSpeed());
        EXPECT_FLOAT_EQ(p.speedVar, system->getSpeedVar());
        EXPECT_FLOAT_EQ(p.radial, system->getRadialAccel());
        EXPECT_FLOAT_EQ(p.radialVar, system->getRadialAccelVar());
        EXPECT_FLOAT_EQ(p.tangential, system->getTangentialAccel());
        EXPECT_FLOAT_EQ(p.tangentialVar, system->getTangentialAccelVar());
        EXPECT_FLOAT_EQ(p.angle, system->getAngle());
        EXPECT_FLOAT_EQ(p.angleVar, system->getAngleVar());
        EXPECT_EQ(at(p.position), system->getPosition());
        // The place on the window is carried by the node's position, so the source within the node
        // must stay at zero; otherwise the two would add up.
        EXPECT_EQ(Vec2::ZERO, system->getSourcePosition());
        EXPECT_EQ(at(p.positionVar), system->getPosVar());
        EXPECT_FLOAT_EQ(p.life, system->getLife());
        EXPECT_FLOAT_EQ(p.lifeVar, system->getLifeVar());
        EXPECT_FLOAT_EQ(p.startSize, system->getStartSize());
        EXPECT_FLOAT_EQ(p.startSizeVar, system->getStartSizeVar());
        EXPECT_FLOAT_EQ(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE, system->getEndSize());
        // Some rates are quotients without an exact float, such as 250 / 3, and the preset may
        // round them differently from the table, hence the tolerance.
        EXPECT_NEAR(p.emissionRate, system->getEmissionRate(), 1e-3f);
        EXPECT_EQ(0.0f, system->getStartSpin());
        EXPECT_EQ(0.0f, system->getEndSpin());
        expectColour(p.startColor, system->getStartColor(), "start colour");
        expectColour(p.startColorVar, system->getStartColorVar(), "start colour variance");
        expectColour(p.endColor, system->getEndColor(), "end colour");
        expectColour(p.endColorVar, system->getEndColorVar(), "end colour variance");
    }
}

// In single precision at fixed steps the burst of 700 ends as below.
TEST_F(ParticlePresetTest, ExplosionBurstsWithinItsTenthOfASecond)
{
    struct Case
    {
        float dt;
        // How many updates it takes until 699 particles are alive, one short of the full burst.
        int updatesTo699;
        // How many updates it takes until the system is no longer active. It can be one more than
        // the field above, and that extra update brings out the last particle.
        int updatesToStop;
        unsigned int countAtStop;
    };
    // At 1/60 s each update adds 7000 / 60, about 116.7 particles, so six would make exactly 700
    // in 0.1 s. Rounding leaves 699 alive and the system still active, and the seventh update
    // completes it. At 1/30 s the system stops at the third update with 699. At 0.05 s two updates
    // of 350 also come to 699, and the third adds the last one.
    for (const Case& item : {Case{1.0f / 60.0f, 6, 7, 700}, Case{1.0f / 30.0f, 3, 3, 699}, Case{0.05f, 2, 3, 700}})
    {
        ParticleExplosion* explosion = ParticleExplosion::create();
        EXPECT_FLOAT_EQ(7000.0f, explosion->getEmissionRate());
        int updates = 0;
        // The limit of 10 makes a burst that does not end fail the count below instead of looping
        // forever.
        while (explosion->isActive() && updates < 10)
        {
            explosion->update(item.dt);
            ++updates;
            if (updates == item.updatesTo699)
            {
                EXPECT_EQ(699u, explosion->getParticleCount()) << item.dt;
            }
        }
        EXPECT_EQ(item.updatesToStop, updates) << item.dt;
        // No deaths disturb this count: the shortest life is 5 - 2 = 3 s, and the longest run
        // possible here is 10 steps of 0.05 s.
        EXPECT_EQ(item.countAtStop, explosion->getParticleCount()) << item.dt;
    }
}

} // namespace
} // namespace tesmo::test
