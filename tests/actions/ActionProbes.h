#pragma once

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace tesmo
{
class Node;
}

namespace tesmo::test
{

using EventLog = std::vector<std::string>;

// Node is not built yet: any Ref stands in for one, as Node derives from Ref first.
inline Node* asNode(Ref* standIn)
{
    return reinterpret_cast<Node*>(standIn);
}

// An interval action that logs its steps, stops and destruction and keeps every
// progress value it receives.
class ProbeInterval : public ActionInterval
{
public:
    static ProbeInterval* create(float duration, EventLog* log = nullptr, std::string name = "a")
    {
        auto* action = new ProbeInterval(log, std::move(name));
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }

    ~ProbeInterval() override { record("destroyed"); }

    ProbeInterval* clone() const override { return create(_duration, _log, _name); }
    ProbeInterval* reverse() const override { return nullptr; }

    void step(float dt) override
    {
        record("step");
        ActionInterval::step(dt);
        if (onStep)
            onStep();
    }
    void update(float time) override { progress.push_back(time); }
    void stop() override
    {
        record("stop");
        ActionInterval::stop();
        if (onStop)
            onStop();
    }

    std::vector<float> progress;
    std::function<void()> onStep;
    std::function<void()> onStop;

private:
    ProbeInterval(EventLog* log, std::string name) : _log(log), _name(std::move(name)) {}

    void record(const char* what)
    {
        if (_log != nullptr)
            _log->push_back(_name + "." + what);
    }

    EventLog* _log;
    std::string _name;
};

// An instant action that keeps the progress values it receives.
class ProbeInstant : public ActionInstant
{
public:
    static ProbeInstant* create()
    {
        auto* action = new ProbeInstant();
        action->autorelease();
        return action;
    }

    ProbeInstant* clone() const override { return create(); }
    ProbeInstant* reverse() const override { return create(); }
    void update(float time) override { progress.push_back(time); }

    std::vector<float> progress;

private:
    ProbeInstant() = default;
};

} // namespace tesmo::test
