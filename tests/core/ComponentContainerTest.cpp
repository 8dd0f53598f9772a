/*
 * Checks how a node holds, updates and lets go of named components. A probe component writes its
 * name and each callback to the fixture's log, from which the tests read what was called and in
 * what order. Adding takes a reference, sets the owner and calls onEnter; removing calls onExit,
 * clears the owner and drops that reference. Updates pass through the node's own update, which the
 * scheduler runs only after scheduleUpdate().
 */
#include "core/ComponentContainer.h"

#include "SceneGraphProbes.h"
#include "core/AutoreleasePool.h"
#include "core/Component.h"
#include "core/PoolManager.h"
#include "core/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

// Records its callbacks. The log and the optional destroyed flag are borrowed: the log must
// outlive the last callback, the flag the component itself. create() leaves the first reference to
// the autorelease pool, so a test that wants to keep a component past a clear has to retain it.
class ProbeComponent : public Component
{
public:
    static ProbeComponent* create(const std::string& name, CallLog* log, bool* destroyed = nullptr)
    {
        auto* component = new ProbeComponent(log, destroyed);
        component->setName(name);
        component->autorelease();
        return component;
    }

    ~ProbeComponent() override
    {
        if (_destroyed != nullptr)
            *_destroyed = true;
    }

    void onEnter() override { record("enter"); }
    void onExit() override { record("exit"); }
    void update(float /*delta*/) override
    {
        record("update");
        if (onUpdate)
            onUpdate();
    }

    // Runs inside update(), after the call is logged, so a test can act on the container from
    // within its own update.
    std::function<void()> onUpdate;

private:
    ProbeComponent(CallLog* log, bool* destroyed) : _log(log), _destroyed(destroyed) {}

    void record(const char* what) { _log->push_back(getName() + " " + what); }

    CallLog* _log;
    bool* _destroyed;
};

using ComponentContainerTest = SceneGraphTest;

TEST_F(ComponentContainerTest, AddGetAndRemoveByName)
{
    Node* node = Node::create();
    EXPECT_EQ(nullptr, node->getComponent("a"));
    EXPECT_FALSE(node->removeComponent("a"));

    ProbeComponent* a = ProbeComponent::create("a", &log);
    EXPECT_TRUE(node->addComponent(a));
    EXPECT_EQ(node, a->getOwner());
    EXPECT_EQ(a, node->getComponent("a"));

    // A name already taken is refused without side effects: the twin gets no owner and no onEnter,
    // and the first component stays.
    ProbeComponent* twin = ProbeComponent::create("a", &log);
    EXPECT_FALSE(node->addComponent(twin));
    EXPECT_EQ(nullptr, twin->getOwner());
    EXPECT_FALSE(node->addComponent(nullptr));
    EXPECT_EQ((CallLog{"a enter"}), log);

    EXPECT_FALSE(node->removeComponent("b"));
    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_EQ((CallLog{"a enter", "a exit"}), log);
    // Still readable after removal, because the pool has yet to release its reference.
    EXPECT_EQ(nullptr, a->getOwner());
    EXPECT_EQ(nullptr, node->getComponent("a"));
}

TEST_F(ComponentContainerTest, RemovingReleasesExactlyOnce)
{
    bool destroyed = false;
    Node* node = Node::create();
    auto* component = ProbeComponent::create("c", &log, &destroyed);
    component->retain();
    node->addComponent(component);
    // One reference from creation, due to the pool, one from retain() and one from the container.
    // Removal gives back just the container's, and the release() below the test's, which leaves
    // the pool's.
    EXPECT_EQ(3u, component->getReferenceCount());
    node->removeComponent("c");
    EXPECT_EQ(2u, component->getReferenceCount());
    component->release();
    EXPECT_FALSE(destroyed);
}

TEST_F(ComponentContainerTest, UpdatesEveryComponentWhileTheNodeIsScheduled)
{
    Node* node = Node::create();
    node->onEnter();
    ProbeComponent* disabled = ProbeComponent::create("off", &log);
    // Being disabled does not keep the container from updating a component: "off update" is
    // expected below.
    disabled->setEnabled(false);
    node->addComponent(disabled);

    // Adding does not schedule the owner's update.
    director->getScheduler()->update(0.1f);
    EXPECT_EQ((CallLog{"off enter"}), log);

    node->scheduleUpdate();
    log.clear();
    director->getScheduler()->update(0.1f);
    EXPECT_EQ((CallLog{"off update"}), log);

    // Removing all components stops the owner's update, whoever scheduled it.
    node->removeAllComponents();
    log.clear();
    director->getScheduler()->update(0.1f);
    EXPECT_TRUE(log.empty());
    node->onExit();
}

TEST_F(ComponentContainerTest, ComponentsMayChangeTheirContainerWhileItUpdates)
{
    bool destroyed = false;
    Node* node = Node::create();
    ProbeComponent* first = ProbeComponent::create("first", &log, &destroyed);
    node->addComponent(first);
    // Removes the very component being updated and adds another, so the container changes while it
    // is being walked. The pool's reference keeps the first component, and with it this running
    // function, alive until the clear.
    first->onUpdate = [&]
    {
        node->removeComponent("first");
        node->addComponent(ProbeComponent::create("second", &log));
    };
    node->update(0.1f);
    EXPECT_EQ(nullptr, node->getComponent("first"));
    EXPECT_NE(nullptr, node->getComponent("second"));
    EXPECT_FALSE(destroyed); // still in the autorelease pool
    // Emptied here, while the flag the component writes to still exists.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(destroyed);
}

TEST_F(ComponentContainerTest, DestroyingTheNodeExitsItsComponents)
{
    struct PlainNode : Node
    {
    };
    // Made with new and not queued, so the test holds the sole reference and release() destroys
    // the node at once, not at a later pool clear.
    auto* node = new PlainNode();
    node->addComponent(ProbeComponent::create("a", &log));
    node->release();
    EXPECT_EQ((CallLog{"a enter", "a exit"}), log);
}

} // namespace
} // namespace tesmo::test
