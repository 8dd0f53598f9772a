/*
 * Drives a LayerMultiplex through its switches and reads the outcome from two sides: the children
 * the multiplex reports, and a log its layers write on clean-up and destruction. createOfTwo()
 * hands out a multiplex that is the one owner of its two layers, so a reference it drops shows up
 * in the log at once. A test that calls it must release the multiplex itself, since the
 * autorelease pool has already given up its hold.
 */
#include "core/LayerMultiplex.h"

#include "SceneGraphProbes.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "core/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

// A layer that logs its clean-ups and its destruction.
class TrackedLayer : public Layer
{
public:
    // The autorelease pool owns the new layer, so it outlives the next clearing of the pool only
    // if something has retained it by then.
    static TrackedLayer* create(std::string name, CallLog* log)
    {
        auto* layer = new TrackedLayer(std::move(name), log);
        layer->init();
        layer->autorelease();
        return layer;
    }

    ~TrackedLayer() override { _log->push_back(_name + " destroyed"); }

    void cleanup() override
    {
        _log->push_back(_name + " cleanup");
        Layer::cleanup();
    }

    // Does nothing when called; the timer test needs a selector of this class to schedule and look
    // up.
    void tick(float /*delta*/) {}

private:
    TrackedLayer(std::string name, CallLog* log) : _name(std::move(name)), _log(log) {}

    std::string _name;
    // Borrowed from the test and written to by the destructor, so it must outlive the layer.
    CallLog* _log;
};

class LayerMultiplexTest : public SceneGraphTest
{
protected:
    // A retained multiplex of layers "a" and "b" that nothing else holds.
    LayerMultiplex* createOfTwo()
    {
        LayerMultiplex* multiplex = nullptr;
        {
            // The block ends the vector before the pool is cleared, so it has no part in keeping
            // the layers alive afterwards.
            Vector<Layer*> layers;
            a = TrackedLayer::create("a", &log);
            b = TrackedLayer::create("b", &log);
            layers.pushBack(a);
            layers.pushBack(b);
            multiplex = LayerMultiplex::createWithArray(layers);
        }
        // Taken before the pool is cleared, which would otherwise destroy the new multiplex; the
        // caller gives this reference back with release().
        multiplex->retain();
        PoolManager::getInstance()->getCurrentPool()->clear();
        return multiplex;
    }

    TrackedLayer* a = nullptr;
    TrackedLayer* b = nullptr;
};

TEST_F(LayerMultiplexTest, ShowsTheFirstLayerAndSwitchesBetweenThem)
{
    LayerMultiplex* multiplex = createOfTwo();
    EXPECT_EQ(2u, multiplex->getLayerCount());
    EXPECT_EQ(a, multiplex->getChildren().at(0));
    EXPECT_EQ(1, multiplex->getChildrenCount());
    EXPECT_EQ("<LayerMultiplex | Tag = -1, Layers = 2", multiplex->getDescription());

    multiplex->switchTo(1);
    EXPECT_EQ(1, multiplex->getEnabledLayer());
    EXPECT_EQ(1, multiplex->getChildrenCount());
    EXPECT_EQ(b, multiplex->getChildren().at(0));
    EXPECT_EQ(nullptr, a->getParent());
    // Switching away cleans a up without destroying it, because the multiplex keeps it for a later
    // switch back.
    EXPECT_EQ(log, CallLog{"a cleanup"});

    multiplex->switchTo(0);
    EXPECT_EQ(a, multiplex->getChildren().at(0));
    log.clear();
    multiplex->release();
    // b was cleaned up when it was switched out and is cleaned up again here; a, which is also the
    // shown child, is destroyed last.
    EXPECT_EQ(log, (CallLog{"a cleanup", "b cleanup", "b destroyed", "a destroyed"}));
}

TEST_F(LayerMultiplexTest, SwitchingToTheShownLayerStopsItsTimersButKeepsItShown)
{
    LayerMultiplex* multiplex = createOfTwo();
    a->schedule(scheduleSelector(&TrackedLayer::tick), 1.0f);
    // Proves that the timer was running, so that its absence after the switch means something.
    ASSERT_TRUE(director->getScheduler()->isScheduled(scheduleSelector(&TrackedLayer::tick), a));

    multiplex->switchTo(0);
    EXPECT_EQ(a, multiplex->getChildren().at(0));
    EXPECT_FALSE(director->getScheduler()->isScheduled(scheduleSelector(&TrackedLayer::tick), a));
    multiplex->release();
}

TEST_F(LayerMultiplexTest, SwitchToAndReleaseMeLetsGoOfTheShownLayer)
{
    LayerMultiplex* multiplex = createOfTwo();
    multiplex->switchToAndReleaseMe(1);
    // The multiplex was a's one owner, so a is destroyed within the call and must not be used
    // below.
    EXPECT_EQ(log, (CallLog{"a cleanup", "a destroyed"}));
    EXPECT_EQ(b, multiplex->getChildren().at(0));
    // The slot turns null instead of closing up, so b keeps index 1.
    EXPECT_EQ(nullptr, multiplex->getLayerAt(0));
    EXPECT_EQ(2u, multiplex->getLayerCount()) << "the slot stays";

    // The emptied slot can no longer be shown, and destruction skips it.
    multiplex->switchTo(0);
    EXPECT_EQ(b, multiplex->getChildren().at(0));
    log.clear();
    multiplex->release();
    EXPECT_EQ(log, (CallLog{"b cleanup", "b destroyed"}));
}

TEST_F(LayerMultiplexTest, LayerHeldElsewhereSurvivesBeingReleased)
{
    LayerMultiplex* multiplex = createOfTwo();
    a->retain();
    multiplex->switchToAndReleaseMe(1);
    EXPECT_EQ(log, CallLog{"a cleanup"});
    // The one reference left is the test's own, and the release below gives it back.
    EXPECT_EQ(1u, a->getReferenceCount());
    a->release();
    multiplex->release();
}

struct MisuseCase
{
    const char* name;
    std::function<void(LayerMultiplex*)> call;
};

TEST_F(LayerMultiplexTest, CallsWithoutALayerAtTheIndexAreIgnored)
{
    // With two layers the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside.
    // Index 0 is valid but shown, which switchToAndReleaseMe() ignores although switchTo() acts on
    // it.
    const MisuseCase cases[] = {
        {"switchTo below the list", [](LayerMultiplex* m) { m->switchTo(-1); }},
        {"switchTo past the list", [](LayerMultiplex* m) { m->switchTo(2); }},
        {"switchToAndReleaseMe past the list", [](LayerMultiplex* m) { m->switchToAndReleaseMe(5); }},
        {"switchToAndReleaseMe of the shown layer", [](LayerMultiplex* m) { m->switchToAndReleaseMe(0); }},
        {"addLayer of null", [](LayerMultiplex* m) { m->addLayer(nullptr); }},
    };
    for (const MisuseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerMultiplex* multiplex = createOfTwo();
        // Drops what destroying the multiplex of the row before has logged.
        log.clear();
        c.call(multiplex);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(0, multiplex->getEnabledLayer());
        EXPECT_EQ(a, multiplex->getChildren().at(0));
        EXPECT_EQ(2u, multiplex->getLayerCount());
        multiplex->release();
    }
}

TEST_F(LayerMultiplexTest, EmptyMultiplexShowsNothingUntilALayerIsAddedAndChosen)
{
    LayerMultiplex* empty = LayerMultiplex::createWithArray(Vector<Layer*>());
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->getChildrenCount());
    empty->switchTo(0);
    empty->switchToAndReleaseMe(0);
    EXPECT_EQ(0, empty->getChildrenCount());

    LayerMultiplex* later = LayerMultiplex::create();
    TrackedLayer* layer = TrackedLayer::create("late", &log);
    later->addLayer(layer);
    EXPECT_EQ(0, later->getChildrenCount()) << "an added layer is not shown";
    later->switchTo(0);
    EXPECT_EQ(layer, later->getChildren().at(0));
}

} // namespace
} // namespace tesmo::test
