#pragma once

#include "actions/Action.h"
#include "core/Vector.h"
#include "editor-support/studio/timeline/Frame.h"
#include "editor-support/studio/timeline/Timeline.h"

#include <functional>
#include <map>
#include <memory>
#include <unordered_set>

namespace tesmo
{
class Node;
}

namespace studio::timeline
{

// Calls callback with parent and then, in pre-order, with every node below it; each child list
// is copied (and so held) before it is walked.
void foreachNodeDescendant(tesmo::Node* parent, const std::function<void(tesmo::Node*)>& callback);

// Plays timelines on the nodes of a tree whose nodes carry an ActionTimelineData: elapsed time
// becomes a frame index that every timeline moves to, each frame from the start to the end frame
// showing for one frame interval; a step past the end frame restarts at the start frame (looping)
// or stops at the end frame. Event frames reach the frame-event listener. It never finishes by
// itself.
// It re-reads its timeline list at each turn, holding what it steps, and keeps the listener in a
// shared holder: an event handler may add or remove timelines, replace the listener or drop the
// action meanwhile; timelines added during a pass wait for the next one.
class ActionTimeline : public tesmo::Action
{
public:
    using FrameEventListener = std::function<void(Frame*)>;

    static ActionTimeline* create();
    ActionTimeline() = default;
    ~ActionTimeline() override;

    ActionTimeline* clone() const override;
    tesmo::Action* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    void startWithTarget(tesmo::Node* target) override;
    void step(float delta) override;

    virtual bool init() { return true; }
    virtual void gotoFrameAndPlay(int startIndex);
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    virtual void gotoFrameAndPause(int startIndex);
    virtual void pause() { _playing = false; }
    virtual void resume() { _playing = true; }
    virtual bool isPlaying() const { return _playing; }
    virtual void setTimeSpeed(float speed) { _timeSpeed = speed; }
    virtual float getTimeSpeed() const { return _timeSpeed; }
    virtual void setDuration(int duration) { _duration = duration; }
    virtual int getDuration() const { return _duration; }
    virtual int getStartFrame() const { return _startFrame; }
    virtual int getEndFrame() const { return _endFrame; }
    // Taken only within start .. end frame; moves no timeline.
    virtual void setCurrentFrame(int frameIndex);
    virtual int getCurrentFrame() const { return _currentFrame; }
    // Null, or a timeline already held, does nothing.
    virtual void addTimeline(Timeline* timeline);
    virtual void removeTimeline(Timeline* timeline);
    virtual const tesmo::Vector<Timeline*>& getTimelines() const { return _timelineList; }
    virtual void gotoFrame(int frameIndex);
    virtual void stepToFrame(int frameIndex);
    virtual void emitFrameEvent(Frame* frame);

    void setFrameEventCallFunc(FrameEventListener listener);
    void clearFrameEventCallFunc();

    // Seconds per frame.
    float getFrameInterval() const { return _frameInterval; }

private:
    // The time at which the frame shows.
    double timeAt(int frameIndex) const;
    void moveTimelines(int frameIndex, void (Timeline::*move)(int));

    std::map<int, tesmo::Vector<Timeline*>> _timelineMap;
    tesmo::Vector<Timeline*> _timelineList;
    // The timelines held, for telling a timeline added again at once.
    std::unordered_set<const Timeline*> _heldTimelines;
    int _duration = 0;
    double _time = 0.0;
    float _timeSpeed = 1.0f;
    float _frameInterval = 1.0f / 60.0f;
    bool _playing = false;
    int _currentFrame = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    bool _loop = false;
    // Shared, so that a call copies it by reference count and it outlives a handler that
    // replaces or clears it.
    std::shared_ptr<const FrameEventListener> _frameEventListener;
};

} // namespace studio::timeline
