#pragma once

#include "3d/Animation3D.h"
#include "actions/ActionInterval.h"

#include <map>

namespace tesmo
{

class Bone;

// Plays an Animation3D on the skin of a Sprite3D: each step hands every animated bone one
// weighted blend state. Several may run on one sprite; their states are blended by weight.
class Animate3D : public ActionInterval
{
public:
    // Null without an animation or for one of no length.
    static Animate3D* create(Animation3D* animation);
    // Plays `duration` seconds from `fromTime`; null when that starts at or past the end.
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);

    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    float getWeight() const { return _weight; }
    void setWeight(float weight) { _weight = weight; }
    bool getPlayBack() const { return _playBack; }
    void setPlayBack(bool reverse) { _playBack = reverse; }
    Animation3D* getAnimation() const { return _animation; }

    ~Animate3D() override;
    Animate3D(const Animate3D&) = delete;
    Animate3D& operator=(const Animate3D&) = delete;

protected:
    explicit Animate3D(Animation3D* animation);

    Animation3D* _animation = nullptr;
    float _speed = 1.0f;
    float _weight = 1.0f;
    float _start = 0.0f;
    float _last = 1.0f;
    bool _playBack = false;
    std::map<Bone*, Animation3D::Curve*> _boneCurves;
};

} // namespace tesmo
