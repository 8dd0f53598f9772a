/*
 * Plays a stretch of a skeletal animation on a sprite's bones, as an interval action. Starting on
 * a node pairs each bone of its skin with the curve of the same name; every update then maps the
 * action's progress to a fraction of the whole animation, evaluates the curves there and hands the
 * bones the result with this action's weight. The action retains its animation, which keeps the
 * paired curves alive.
 */
#include "3d/Animate3D.h"

#include "3d/Bone.h"
#include "3d/MeshSkin.h"
#include "3d/Sprite3D.h"

#include <algorithm>

namespace tesmo
{

Animate3D::Animate3D(Animation3D* animation) : _animation(animation)
{
    _animation->retain();
}

Animate3D::~Animate3D()
{
    _animation->release();
}

Animate3D* Animate3D::create(Animation3D* animation)
{
    // A length of 0 (or NaN) would divide by 0 when the action converts time to fractions.
    if (animation == nullptr || !(animation->getDuration() > 0.0f))
        return nullptr;
    auto* action = new Animate3D(animation);
    action->initWithDuration(animation->getDuration());
    action->autorelease();
    return action;
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration)
{
    Animate3D* action = create(animation);
    if (action == nullptr)
        return nullptr;
    const float length = animation->getDuration();
    // The stretch is cut at the animation's end: of 4 seconds, 2 from second 3 leave 1, so _start
    // is 0.75 and _last, a length and not an end point, is 0.25.
    const float played = std::min(length - fromTime, duration);
    if (!(fromTime >= 0.0f) || !(played > 0.0f))
        return nullptr;
    action->_start = fromTime / length;
    action->_last = played / length;
    action->setDuration(played);
    return action;
}

Animate3D* Animate3D::clone() const
{
    // The bone pairs are left out, since startWithTarget builds them for the copy's own target.
    auto* copy = new Animate3D(_animation);
    copy->initWithDuration(_duration);
    copy->_speed = _speed;
    copy->_weight = _weight;
    copy->_elapsed = _elapsed;
    copy->_start = _start;
    copy->_last = _last;
    copy->_playBack = _playBack;
    copy->autorelease();
    return copy;
}

Animate3D* Animate3D::reverse() const
{
    Animate3D* copy = clone();
    copy->_playBack = !_playBack;
    return copy;
}

void Animate3D::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Cleared before the early return, so a target without a skin doesn't inherit the last one's
    // bones.
    _boneCurves.clear();
    auto* sprite = dynamic_cast<Sprite3D*>(target);
    MeshSkin* skin = sprite != nullptr ? sprite->getSkin() : nullptr;
    if (skin == nullptr)
        return;
    for (unsigned int i = 0; i < skin->getBoneCount(); ++i)
    {
        Bone* bone = skin->getBoneByIndex(i);
        if (Animation3D::Curve* curve = _animation->getBoneCurveByName(bone->getName()))
            _boneCurves[bone] = curve;
    }
}

void Animate3D::step(float dt)
{
    ActionInterval::step(dt * _speed);
}

void Animate3D::update(float t)
{
    // The bones belong to the node of the start, held only while the action runs on it.
    if (!isRunningOnStartTarget())
        return;
    const float progress = _playBack ? 1.0f - t : t;
    // With _start 0.75 and _last 0.25, t = 0.5 gives 0.875; played backwards, t = 0 gives 1.
    const float time = progress * _last + _start;
    float translation[3];
    float rotation[4];
    float scale[3];
    for (const auto& [bone, curve] : _boneCurves)
    {
        if (curve->translateCurve != nullptr)
            curve->translateCurve->evaluate(time, translation, EvaluateType::INT_LINEAR);
        if (curve->rotCurve != nullptr)
            curve->rotCurve->evaluate(time, rotation, EvaluateType::INT_QUAT_SLERP);
        if (curve->scaleCurve != nullptr)
            curve->scaleCurve->evaluate(time, scale, EvaluateType::INT_LINEAR);
        // The arrays are shared by all bones and start unset, so a channel without a curve must
        // pass null, not another bone's values.
        bone->setAnimationValue(curve->translateCurve != nullptr ? translation : nullptr,
                                curve->rotCurve != nullptr ? rotation : nullptr,
                                curve->scaleCurve != nullptr ? scale : nullptr, this, _weight);
    }
}

} // namespace tesmo
