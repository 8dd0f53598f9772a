#pragma once

// Fixture and probes of the tests of the concrete actions: real nodes under a fresh Director,
// and a probe that logs how a composite drives it.

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/PoolManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace tesmo::test
{

using DriveLog = std::vector<std::string>;

inline std::string progressText(float time)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(time));
    return text;
}

// An interval action that logs its starts, updates (with their progress) and stops.
class DrivenInterval : public ActionInterval
{
public:
    static DrivenInterval* create(float duration, DriveLog* log, std::string name)
    {
        auto* action = new DrivenInterval(log, std::move(name));
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }

    DrivenInterval* clone() const override { return create(_duration, _log, _name); }
    DrivenInterval* reverse() const override { return create(_duration, _log, _name + "'"); }
    void startWithTarget(Node* target) override
    {
        ActionInterval::startWithTarget(target);
        _log->push_back(_name + ".start");
    }
    void update(float time) override { _log->push_back(_name + "." + progressText(time)); }
    void stop() override
    {
        _log->push_back(_name + ".stop");
        ActionInterval::stop();
    }

private:
    DrivenInterval(DriveLog* log, std::string name) : _log(log), _name(std::move(name)) {}

    DriveLog* _log;
    std::string _name;
};

// Every test starts with a new Director and ends by shutting it down, which also empties
// the autorelease pool. node is a running-free node kept for the whole test.
class NodeActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        node = Node::create();
        node->retain();
    }

    void TearDown() override
    {
        node->release();
        Director* current = Director::getInstance();
        current->end();
        current->mainLoop();
    }

    // Starts the action on the target and steps it once per dt, as the manager would.
    static void play(Action* action, Node* target, std::initializer_list<float> dts)
    {
        action->startWithTarget(target);
        for (float dt : dts)
            action->step(dt);
    }

    static void endFrame() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    Director* director = nullptr;
    Node* node = nullptr;
    // Outlives the autoreleased probes that write to it.
    DriveLog log;
};

} // namespace tesmo::test
