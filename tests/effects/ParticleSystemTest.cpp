#include "effects/ParticleSystem.h"

#include "core/Scene.h"
#include "effects/ParticleFixtures.h"

#include <cmath>
#include <functional>
#include <vector>

namespace tesmo::test
{
namespace
{

// An emitter that remembers where its particles were handed to the quads.
class RecordingSystem : public ParticleSystem
{
public:
    static RecordingSystem* create(int count)
    {
        auto* system = new RecordingSystem();
        if (!system->initWithTotalParticles(count))
        {
            system->release();
            return nullptr;
        }
        system->autorelease();
        return system;
    }
    void updateQuadWithParticle(sParticle* /*particle*/, const Vec2& position) override
    {
        positions.push_back(position);
    }
    void setFlip(float flip) { _yCoordFlipped = flip; }
    std::vector<Vec2> positions;
};

// A system of the count that emits one particle per update of 1/60 s, lasting `life`.
RecordingSystem* steadySystem(int count, float life)
{
    RecordingSystem* system = RecordingSystem::create(count);
    system->setLife(life);
    system->setEmissionRate(61.0f);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    return system;
}

using ParticleSystemTest = SpriteResources;

TEST_F(ParticleSystemTest, ADurationStopsEmissionOnceElapsedPassesIt)
{
    RecordingSystem* forever = steadySystem(100, 10.0f);
    for (int i = 0; i < 30; ++i)
        forever->update(1.0f / 60.0f);
    EXPECT_TRUE(forever->isActive());

    RecordingSystem* brief = steadySystem(100, 10.0f);
    brief->setDuration(0.1f);
    int updates = 0;
    while (brief->isActive() && updates < 100)
    {
        brief->update(1.0f / 60.0f);
        ++updates;
    }
    EXPECT_EQ(7, updates);
    EXPECT_FLOAT_EQ(0.1f, brief->getElapsed());
}

TEST_F(ParticleSystemTest, AFullSystemOrARateOfZeroAccumulatesNothing)
{
    RecordingSystem* full = steadySystem(2, 10.0f);
    for (int i = 0; i < 3; ++i)
        full->update(1.0f / 60.0f);
    ASSERT_TRUE(full->isFull());
    const float counter = full->getEmitCounter();
    full->update(1.0f);
    EXPECT_EQ(counter, full->getEmitCounter());

    RecordingSystem* idle = steadySystem(10, 10.0f);
    idle->setEmissionRate(0.0f);
    idle->update(1.0f);
    EXPECT_EQ(0u, idle->getParticleCount());
    EXPECT_EQ(0.0f, idle->getElapsed());
}

TEST_F(ParticleSystemTest, ALifeOfZeroDiesInTheUpdateThatEmitsIt)
{
    RecordingSystem* system = steadySystem(10, 0.0f);
    system->update(1.0f / 30.0f);
    EXPECT_EQ(0u, system->getParticleCount());
    EXPECT_TRUE(system->positions.empty());
}

TEST_F(ParticleSystemTest, SentinelsKeepTheStartSizeAndTheRadius)
{
    RecordingSystem* sized = steadySystem(10, 5.0f);
    sized->setStartSize(12.0f);
    sized->setStartSizeVar(3.0f);
    sized->update(1.0f / 60.0f);
    const float born = sized->getParticles()[0].size;
    sized->update(1.0f);
    EXPECT_EQ(born, sized->getParticles()[0].size);

    RecordingSystem* circling = steadySystem(10, 5.0f);
    circling->setEmitterMode(ParticleSystem::Mode::RADIUS);
    circling->setStartRadius(30.0f);
    circling->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    circling->setEndRadiusVar(4.0f);
    circling->setRotatePerSecond(90.0f);
    circling->update(1.0f / 60.0f);
    circling->update(1.0f);
    EXPECT_FLOAT_EQ(30.0f, circling->getParticles()[0].radius);
}

TEST_F(ParticleSystemTest, RadiusModePlacesParticlesOppositeTheirAngle)
{
    struct Case
    {
        float angle, flip;
        Vec2 expected;
    };
    for (const Case& item : {Case{0.0f, 1.0f, Vec2(-10.0f, 0.0f)}, Case{90.0f, 1.0f, Vec2(0.0f, -10.0f)},
                             Case{90.0f, -1.0f, Vec2(0.0f, 10.0f)}})
    {
        RecordingSystem* system = RecordingSystem::create(1);
        system->setPositionType(ParticleSystem::PositionType::GROUPED);
        system->setEmitterMode(ParticleSystem::Mode::RADIUS);
        system->setLife(1.0f);
        system->setAngle(item.angle);
        system->setStartRadius(10.0f);
        system->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
        system->setFlip(item.flip);
        ASSERT_TRUE(system->addParticle());
        system->updateWithNoTime();
        ASSERT_EQ(1u, system->positions.size());
        EXPECT_NEAR(item.expected.x, system->positions[0].x, 1e-4) << item.angle << " " << item.flip;
        EXPECT_NEAR(item.expected.y, system->positions[0].y, 1e-4) << item.angle << " " << item.flip;
    }
}

TEST_F(ParticleSystemTest, OneStepOfGravityModeMovesByEachAccelerationWithItsSign)
{
    struct Case
    {
        const char* name;
        Vec2 source;
        float radial, tangential;
        Vec2 gravity;
        float flip;
        Vec2 expected;
    };
    // Born at the source with direction (10, 0), then one step of 0.5 s: the direction gains
    // (radial * r + tangential * (-r.y, r.x) + gravity) * 0.5, r the position made unit, and the
    // position gains the new direction * 0.5 * flip. From (30, 40) r is (0.6, 0.8) and the turn
    // of r a quarter anticlockwise (-0.8, 0.6).
    const Case cases[] = {
        {"speed alone", Vec2(30, 40), 0, 0, Vec2::ZERO, 1, Vec2(35, 40)},
        {"outwards", Vec2(30, 40), 20, 0, Vec2::ZERO, 1, Vec2(38, 44)},
        {"inwards", Vec2(30, 40), -20, 0, Vec2::ZERO, 1, Vec2(32, 36)},
        {"anticlockwise", Vec2(30, 40), 0, 20, Vec2::ZERO, 1, Vec2(31, 43)},
        {"clockwise", Vec2(30, 40), 0, -20, Vec2::ZERO, 1, Vec2(39, 37)},
        {"falling", Vec2(30, 40), 0, 0, Vec2(0, -30), 1, Vec2(35, 32.5f)},
        {"blown right", Vec2(30, 40), 0, 0, Vec2(8, 0), 1, Vec2(37, 40)},
        {"all three", Vec2(30, 40), 20, 20, Vec2(0, -30), 1, Vec2(34, 39.5f)},
        {"flipped", Vec2(30, 40), 0, 0, Vec2(0, -30), -1, Vec2(25, 47.5f)},
        {"at the centre only gravity acts", Vec2::ZERO, 20, 20, Vec2(0, -30), 1, Vec2(5, -7.5f)},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        RecordingSystem* system = RecordingSystem::create(1);
        system->setPositionType(ParticleSystem::PositionType::GROUPED);
        system->setLife(10.0f);
        system->setAngle(0.0f);
        system->setSpeed(10.0f);
        system->setSourcePosition(item.source);
        system->setRadialAccel(item.radial);
        system->setTangentialAccel(item.tangential);
        system->setGravity(item.gravity);
        system->setFlip(item.flip);
        ASSERT_TRUE(system->addParticle());
        system->update(0.5f);
        ASSERT_EQ(1u, system->positions.size());
        EXPECT_NEAR(item.expected.x, system->positions[0].x, 1e-4);
        EXPECT_NEAR(item.expected.y, system->positions[0].y, 1e-4);
    }
}

TEST_F(ParticleSystemTest, PositionTypesKeepParticlesInWorldParentOrEmitterSpace)
{
    struct Case
    {
        ParticleSystem::PositionType type;
        Vec2 expected;
    };
    // Born at the emitter's (100, 100); the emitter then moves to (200, 100).
    for (const Case& item : {Case{ParticleSystem::PositionType::FREE, Vec2(-100.0f, 0.0f)},
                             Case{ParticleSystem::PositionType::RELATIVE, Vec2(-100.0f, 0.0f)},
                             Case{ParticleSystem::PositionType::GROUPED, Vec2(0.0f, 0.0f)},
                             Case{static_cast<ParticleSystem::PositionType>(7), Vec2(0.0f, 0.0f)}})
    {
        RecordingSystem* system = RecordingSystem::create(1);
        system->setLife(5.0f);
        system->setPositionType(item.type);
        system->setPosition(100.0f, 100.0f);
        Node* parent = Node::create();
        parent->addChild(system);
        ASSERT_TRUE(system->addParticle());
        system->setPosition(200.0f, 100.0f);
        system->updateWithNoTime();
        ASSERT_EQ(1u, system->positions.size());
        EXPECT_EQ(item.expected, system->positions[0]) << static_cast<int>(item.type);
    }
}

TEST_F(ParticleSystemTest, ResetKillsEveryParticleAndRestartsTheClock)
{
    RecordingSystem* system = steadySystem(10, 5.0f);
    for (int i = 0; i < 5; ++i)
        system->update(1.0f / 60.0f);
    system->stopSystem();
    ASSERT_GT(system->getParticleCount(), 0u);
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(0.0f, system->getElapsed());
    system->setEmissionRate(0.0001f);
    system->update(1.0f / 60.0f);
    EXPECT_EQ(0u, system->getParticleCount());
}

TEST_F(ParticleSystemTest, AutoRemovalOutlivesTheUpdateWhenTheParentHeldTheLastReference)
{
    Node* parent = Node::create();
    parent->retain();
    RecordingSystem* system = steadySystem(5, 0.05f);
    system->setDuration(0.02f);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    drainPool();
    // The system removes itself inside this update; it must still be whole when it returns.
    for (int i = 0; i < 20 && parent->getChildrenCount() > 0; ++i)
        system->update(1.0f / 60.0f);
    EXPECT_EQ(0, parent->getChildrenCount());
    drainPool();
    parent->release();

    RecordingSystem* kept = steadySystem(5, 0.05f);
    kept->setDuration(0.02f);
    Node* keeper = Node::create();
    keeper->addChild(kept);
    for (int i = 0; i < 20; ++i)
        kept->update(1.0f / 60.0f);
    EXPECT_EQ(1, keeper->getChildrenCount());
    EXPECT_EQ(0u, kept->getParticleCount());
}

TEST_F(ParticleSystemTest, TotalParticlesStayWithinTheAllocatedArray)
{
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(10);
    system->setTotalParticles(1000);
    EXPECT_EQ(10, system->getTotalParticles());
    system->setLife(10.0f);
    system->setEmissionRate(100000.0f);
    for (int i = 0; i < 20; ++i)
        system->addParticle();
    for (int i = 0; i < 5; ++i)
        system->update(1.0f / 60.0f);
    EXPECT_EQ(10u, system->getParticleCount());

    struct Case
    {
        int asked, given;
    };
    for (const Case& item : {Case{20000, 16384}, Case{-5, 0}, Case{0, 0}, Case{16384, 16384}})
    {
        ParticleSystem* sized = ParticleSystem::createWithTotalParticles(item.asked);
        ASSERT_NE(nullptr, sized) << item.asked;
        EXPECT_EQ(item.given, sized->getTotalParticles()) << item.asked;
        sized->setLife(1.0f);
        sized->setEmissionRate(10.0f);
        sized->update(1.0f);
    }
}

// Every variance 0 but one: that field takes the draw its place in the order predicts.
TEST_F(ParticleSystemTest, EachVarianceTakesTheDrawOfItsPlace)
{
    struct Case
    {
        const char* what;
        std::function<void(ParticleSystem*)> configure;
        int drawIndex;
        std::function<float(const sParticle&)> observed;
        std::function<float(float)> expected;
    };
    const std::vector<Case> cases = {
        {"life", [](ParticleSystem* s) { s->setLifeVar(0.5f); }, 0,
         [](const sParticle& p) { return p.timeToLive; }, [](float r) { return 2.0f + 0.5f * r; }},
        {"x", [](ParticleSystem* s) { s->setPosVar(Vec2(10.0f, 0.0f)); }, 1,
         [](const sParticle& p) { return p.pos.x; }, [](float r) { return 10.0f * r; }},
        {"y", [](ParticleSystem* s) { s->setPosVar(Vec2(0.0f, 10.0f)); }, 2,
         [](const sParticle& p) { return p.pos.y; }, [](float r) { return 10.0f * r; }},
        {"start green", [](ParticleSystem* s) { s->setStartColorVar(Color4F(0.0f, 0.25f, 0.0f, 0.0f)); }, 4,
         [](const sParticle& p) { return p.color.g; }, [](float r) { return 0.5f + 0.25f * r; }},
        {"end alpha", [](ParticleSystem* s) { s->setEndColorVar(Color4F(0.0f, 0.0f, 0.0f, 0.25f)); }, 10,
         [](const sParticle& p) { return p.deltaColor.a * 2.0f; }, [](float r) { return 0.25f * r; }},
        {"start size", [](ParticleSystem* s) { s->setStartSizeVar(4.0f); }, 11,
         [](const sParticle& p) { return p.size; }, [](float r) { return 20.0f + 4.0f * r; }},
        {"end size", [](ParticleSystem* s) { s->setEndSize(30.0f); s->setEndSizeVar(4.0f); }, 12,
         [](const sParticle& p) { return p.deltaSize * 2.0f + 20.0f; }, [](float r) { return 30.0f + 4.0f * r; }},
        {"start spin", [](ParticleSystem* s) { s->setStartSpinVar(45.0f); }, 12,
         [](const sParticle& p) { return p.rotation; }, [](float r) { return 45.0f * r; }},
        {"end spin", [](ParticleSystem* s) { s->setEndSpinVar(45.0f); }, 13,
         [](const sParticle& p) { return p.deltaRotation * 2.0f; }, [](float r) { return 45.0f * r; }},
        {"speed", [](ParticleSystem* s) { s->setSpeedVar(8.0f); }, 15,
         [](const sParticle& p) { return p.dir.x; }, [](float r) { return 8.0f * r; }},
        {"tangential", [](ParticleSystem* s) { s->setTangentialAccelVar(8.0f); }, 17,
         [](const sParticle& p) { return p.tangentialAccel; }, [](float r) { return 8.0f * r; }},
        {"end radius", [](ParticleSystem* s) {
             s->setEmitterMode(ParticleSystem::Mode::RADIUS);
             s->setEndRadius(40.0f);
             s->setEndRadiusVar(8.0f);
         }, 16, [](const sParticle& p) { return p.deltaRadius * 2.0f; }, [](float r) { return 40.0f + 8.0f * r; }},
        {"rotation with a constant radius", [](ParticleSystem* s) {
             s->setEmitterMode(ParticleSystem::Mode::RADIUS);
             s->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
             s->setRotatePerSecondVar(90.0f);
         }, 17, [](const sParticle& p) { return p.degreesPerSecond; },
         [](float r) { return 90.0f * r * 3.14159265358979323846f / 180.0f; }},
    };
    for (const Case& item : cases)
    {
        RecordingSystem* system = RecordingSystem::create(1);
        system->setLife(2.0f);
        system->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
        system->setEndColor(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
        system->setStartSize(20.0f);
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        item.configure(system);
        seedDraws(11);
        std::vector<float> draws;
        for (int i = 0; i < 20; ++i)
            draws.push_back(nextDraw());
        seedDraws(11);
        ASSERT_TRUE(system->addParticle());
        EXPECT_NEAR(item.expected(draws[static_cast<size_t>(item.drawIndex)]), item.observed(system->getParticles()[0]),
                    1e-4)
            << item.what;
    }
}

} // namespace
} // namespace tesmo::test
