#pragma once

#include "actions/ActionInterval.h"
#include "core/Value.h"

#include <vector>

namespace tesmo
{

class Animation;
class EventCustom;
class Sprite;
class SpriteFrame;

// Plays a frame animation on a sprite: each frame is shown from the moment its share of the
// loop begins, the animation repeats its loop count, and every shown frame that carries user
// information is announced with "CCAnimationFrameDisplayedNotification".
class Animate : public ActionInterval
{
public:
    // The user data of the frame-displayed event; overwritten for every notification, so
    // listeners read it during dispatch only.
    struct FrameDisplayedInfo
    {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    static constexpr const char* FRAME_DISPLAYED_EVENT = "CCAnimationFrameDisplayedNotification";

    // Null when the animation is null.
    static Animate* create(Animation* animation);

    ~Animate() override;

    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    // Null is ignored. The duration and the frames' split times follow the new animation.
    void setAnimation(Animation* animation);

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Only a Sprite plays the animation: on any other node nothing changes.
    void update(float time) override;

    Animate(const Animate&) = delete;
    Animate& operator=(const Animate&) = delete;

protected:
    Animate() = default;

private:
    void adoptAnimationTiming();
    // Shows the frames due at loop progress time, from the next one on.
    void showFramesUpTo(float time, Sprite* sprite);
    void announceFrameDisplayed(const ValueMap& userInfo);

    std::vector<float> _splitTimes;
    size_t _nextFrame = 0;
    SpriteFrame* _originalFrame = nullptr;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;
    EventCustom* _frameDisplayedEvent = nullptr;
    FrameDisplayedInfo _frameDisplayedInfo;
};

} // namespace tesmo
