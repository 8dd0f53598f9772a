#include "editor-support/studio/timeline/ActionTimeline.h"

#include "core/KeepAlive.h"
#include "core/Node.h"
#include "core/NumericConversions.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"

namespace studio::timeline
{

void foreachNodeDescendant(tesmo::Node* parent, const std::function<void(tesmo::Node*)>& callback)
{
    if (parent == nullptr)
        return;
    callback(parent);
    const tesmo::Vector<tesmo::Node*> children = parent->getChildren();
    for (tesmo::Node* child : children)
        foreachNodeDescendant(child, callback);
}

ActionTimeline* ActionTimeline::create()
{
    auto* action = new ActionTimeline();
    action->autorelease();
    return action;
}

// Timelines keep whatever action they last joined: a dying action clears no link, the weak
// links read null by themselves.
ActionTimeline::~ActionTimeline() = default;

ActionTimeline* ActionTimeline::clone() const
{
    ActionTimeline* action = create();
    action->setDuration(_duration);
    action->setTimeSpeed(_timeSpeed);
    for (const auto& [tag, timelines] : _timelineMap)
        for (Timeline* timeline : timelines)
            action->addTimeline(timeline->clone());
    return action;
}

void ActionTimeline::startWithTarget(tesmo::Node* target)
{
    tesmo::Action::startWithTarget(target);
    foreachNodeDescendant(target,
                          [this](tesmo::Node* node)
                          {
                              auto* data = dynamic_cast<ActionTimelineData*>(node->getUserObject());
                              if (data == nullptr)
                                  return;
                              auto found = _timelineMap.find(data->getActionTag());
                              if (found == _timelineMap.end())
                                  return;
                              const tesmo::Vector<Timeline*> timelines = found->second;
                              for (Timeline* timeline : timelines)
                                  timeline->setNode(node);
                          });
}

void ActionTimeline::step(float delta)
{
    if (!_playing || _timelineMap.empty() || _duration == 0)
        return;
    tesmo::KeepAlive keep(this);
    _time += static_cast<double>(delta * _timeSpeed);
    _currentFrame = tesmo::truncateToInt(_time / static_cast<double>(_frameInterval));
    stepToFrame(_currentFrame);
    if (_time > static_cast<double>(static_cast<float>(_endFrame) * _frameInterval))
    {
        _playing = _loop;
        if (_loop)
            gotoFrameAndPlay(_startFrame, _endFrame, true);
        else
            _time = static_cast<double>(static_cast<float>(_endFrame) * _frameInterval);
    }
}

void ActionTimeline::gotoFrameAndPlay(int startIndex)
{
    gotoFrameAndPlay(startIndex, true);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, _duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop)
{
    _currentFrame = currentFrameIndex;
    _startFrame = startIndex;
    _endFrame = endIndex;
    _loop = loop;
    _time = static_cast<double>(static_cast<float>(_currentFrame) * _frameInterval);
    resume();
    gotoFrame(_currentFrame);
}

void ActionTimeline::gotoFrameAndPause(int startIndex)
{
    _currentFrame = startIndex;
    _startFrame = startIndex;
    _time = static_cast<double>(static_cast<float>(_currentFrame) * _frameInterval);
    pause();
    gotoFrame(_currentFrame);
}

void ActionTimeline::setCurrentFrame(int frameIndex)
{
    if (frameIndex < _startFrame || frameIndex > _endFrame)
        return;
    _currentFrame = frameIndex;
    _time = static_cast<double>(static_cast<float>(_currentFrame) * _frameInterval);
}

void ActionTimeline::addTimeline(Timeline* timeline)
{
    if (timeline == nullptr)
        return;
    tesmo::Vector<Timeline*>& tagged = _timelineMap[timeline->getActionTag()];
    if (tagged.contains(timeline))
        return;
    _timelineList.pushBack(timeline);
    tagged.pushBack(timeline);
    timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline)
{
    if (timeline == nullptr)
        return;
    auto found = _timelineMap.find(timeline->getActionTag());
    if (found == _timelineMap.end() || !found->second.contains(timeline))
        return;
    tesmo::KeepAlive keep(timeline);
    timeline->setActionTimeline(nullptr);
    found->second.eraseObject(timeline);
    _timelineList.eraseObject(timeline);
}

// The list is read afresh at each turn and each timeline held while it moves: an event
// handler may add or remove timelines, or drop this action, meanwhile.
void ActionTimeline::gotoFrame(int frameIndex)
{
    tesmo::KeepAlive keep(this);
    for (size_t i = 0; i < _timelineList.size(); ++i)
        _timelineList.at(i)->gotoFrame(frameIndex);
}

void ActionTimeline::stepToFrame(int frameIndex)
{
    tesmo::KeepAlive keep(this);
    for (size_t i = 0; i < _timelineList.size(); ++i)
        _timelineList.at(i)->stepToFrame(frameIndex);
}

void ActionTimeline::emitFrameEvent(Frame* frame)
{
    const std::shared_ptr<const FrameEventListener> listener = _frameEventListener;
    if (listener == nullptr || !*listener)
        return;
    tesmo::KeepAlive keep(this);
    (*listener)(frame);
}

void ActionTimeline::setFrameEventCallFunc(FrameEventListener listener)
{
    _frameEventListener = std::make_shared<const FrameEventListener>(std::move(listener));
}

void ActionTimeline::clearFrameEventCallFunc()
{
    _frameEventListener.reset();
}

} // namespace studio::timeline
