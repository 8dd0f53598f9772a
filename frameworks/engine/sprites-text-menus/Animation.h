#pragma once

#include "core/Clonable.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "core/math/Rect.h"
#include "sprites-text-menus/AnimationFrame.h"

#include <string>

namespace tesmo
{

class SpriteFrame;
class Texture2D;

// A frame animation: animation frames, the length of one delay unit in seconds, a loop count and
// whether the sprite gets its first frame back at the end. Animate plays it.
class Animation : public Ref, public Clonable
{
public:
    // Empty, 1 loop, delay 0.
    static Animation* create();
    // One delay unit per frame.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);
    // The frames are shared, not copied.
    static Animation* create(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames, float delayPerUnit,
                             unsigned int loops = 1);

    bool init();
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops);
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops);

    // Appends a frame of one delay unit.
    void addSpriteFrame(SpriteFrame* frame);
    // The whole image; nothing when it cannot be loaded.
    void addSpriteFrameWithFile(const std::string& filename);
    // The rectangle in points.
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    // Seconds: the total delay units times the delay per unit.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    // Replaces the frames; the total delay units stay as they are.
    void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restoreOriginalFrame) { _restoreOriginalFrame = restoreOriginalFrame; }

    // Shares the frames.
    Animation* clone() const override;

    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

protected:
    Animation();
    ~Animation() override;

private:
    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 0;
};

} // namespace tesmo
