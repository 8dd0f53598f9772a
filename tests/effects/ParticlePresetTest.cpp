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
    EXPECT_EQ(dot, director->getTextureCache()->getTextureForKey(ParticlePreset::kDefaultTextureKey));
}

TEST_F(ParticlePresetTest, FireRisesFromTheBottomWithPremultipliedColours)
{
    ParticleFire* fire = ParticleFire::create();
    EXPECT_EQ(Vec2(director->getWinSize().width / 2.0f, 60.0f), fire->getPosition());
    EXPECT_NEAR(83.33f, fire->getEmissionRate(), 0.01f);
    EXPECT_EQ(BlendFunc::ADDITIVE, fire->getBlendFunc());
    EXPECT_TRUE(fire->isOpacityModifyRGB());

    ParticleSun* sun = ParticleSun::create();
    EXPECT_EQ(BlendFunc::ADDITIVE, sun->getBlendFunc());
    EXPECT_FALSE(sun->isOpacityModifyRGB());

    EXPECT_EQ(10.0f, ParticleSnow::createWithTotalParticles(100)->getEmissionRate());
    EXPECT_EQ(50, ParticleSun::createWithTotalParticles(50)->getTotalParticles());
}

// In single precision at fixed steps the burst of 700 ends as below.
TEST_F(ParticlePresetTest, ExplosionBurstsWithinItsTenthOfASecond)
{
    struct Case
    {
        float dt;
        int updatesTo699;
        int updatesToStop;
        unsigned int countAtStop;
    };
    for (const Case& item : {Case{1.0f / 60.0f, 6, 7, 700}, Case{1.0f / 30.0f, 3, 3, 699}, Case{0.05f, 2, 3, 700}})
    {
        ParticleExplosion* explosion = ParticleExplosion::create();
        EXPECT_FLOAT_EQ(7000.0f, explosion->getEmissionRate());
        int updates = 0;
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
        EXPECT_EQ(item.countAtStop, explosion->getParticleCount()) << item.dt;
    }
}

} // namespace
} // namespace tesmo::test
