#pragma once

#include "actions/ActionInterval.h"

#include <string>

namespace tesmo
{

class ActionTweenDelegate;

// Drives a named float of a node that implements ActionTweenDelegate from one value to
// another. On any other node it runs its duration and changes nothing; the first start on each
// kind of such node is logged.
class ActionTween : public ActionInterval
{
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);

    ActionTween* clone() const override;
    ActionTween* reverse() const override;
    void startWithTarget(Node* target) override;
    // Hands the delegate to - delta * (1 - time), which lands exactly on the end value.
    void update(float time) override;

protected:
    ActionTween() = default;
    bool initWithDuration(float duration, const std::string& key, float from, float to);

private:
    std::string _key;
    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
    ActionTweenDelegate* _delegate = nullptr;
};

} // namespace tesmo
