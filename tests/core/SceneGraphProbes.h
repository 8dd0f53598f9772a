#pragma once

#include "core/Director.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "effects/TransitionScene.h"
#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{

using CallLog = std::vector<std::string>;

// A node that logs its draws and life-cycle calls and counts the transform
// requests made of it.
class ProbeNode : public Node
{
public:
    static ProbeNode* create(std::string label = {}, CallLog* log = nullptr)
    {
        auto* node = new ProbeNode(std::move(label), log);
        node->init();
        node->autorelease();
        return node;
    }

    void draw(Renderer* /*renderer*/, const Mat4& transform, uint32_t flags) override
    {
        record("draw");
        lastDrawTransform = transform;
        lastDrawFlags = flags;
        ++draws;
    }
    const Mat4& getNodeToParentTransform() const override
    {
        ++transformRequests;
        return Node::getNodeToParentTransform();
    }
    void onEnter() override
    {
        record("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        Node::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Node::cleanup();
    }

    Mat4 lastDrawTransform;
    uint32_t lastDrawFlags = 0;
    int draws = 0;
    mutable int transformRequests = 0;

protected:
    ProbeNode(std::string label, CallLog* log) : _label(std::move(label)), _log(log) {}

    void record(const char* what)
    {
        if (_log != nullptr)
            _log->push_back(_label + " " + what);
    }

    std::string _label;
    CallLog* _log;
};

// A scene that logs its life-cycle calls.
template<class Base>
class LoggingScene : public Base
{
public:
    static LoggingScene* create(std::string label, CallLog* log)
    {
        auto* scene = new LoggingScene(std::move(label), log);
        scene->init();
        scene->autorelease();
        return scene;
    }

    void onEnter() override
    {
        record("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("enterDone");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exitStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        Base::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Base::cleanup();
    }

protected:
    LoggingScene(std::string label, CallLog* log) : _label(std::move(label)), _log(log) {}

    void record(const char* what) { _log->push_back(_label + " " + what); }

    std::string _label;
    CallLog* _log;
};

using ProbeScene = LoggingScene<Scene>;
// A transition that logs its life-cycle calls. It runs no actions, so only finish ends it;
// LoggingScene's create makes one that was never initialised.
class ProbeTransition : public LoggingScene<TransitionScene>
{
public:
    // Over the running scene, towards `in`.
    static ProbeTransition* create(std::string label, CallLog* log, Scene* in, float duration = 1.0f)
    {
        auto* transition = new ProbeTransition(std::move(label), log);
        if (!transition->initWithDuration(duration, in))
        {
            transition->release();
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }
    using LoggingScene<TransitionScene>::create;

protected:
    using LoggingScene<TransitionScene>::LoggingScene;
};

// Every test starts with a new Director and ends by shutting it down, which also
// empties the autorelease pool. Scripts are off unless a test installs an engine.
class SceneGraphTest : public ::testing::Test
{
protected:
    void SetUp() override { director = Director::getInstance(); }

    void TearDown() override
    {
        RecordingScriptEngine::uninstall();
        Director* current = Director::getInstance();
        current->end();
        current->mainLoop();
    }

    Director* director = nullptr;
    // Outlives the test body, as do the autoreleased objects that may write to it.
    CallLog log;
};

} // namespace tesmo::test
