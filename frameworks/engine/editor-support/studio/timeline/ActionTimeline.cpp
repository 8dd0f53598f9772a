#include "editor-support/studio/timeline/ActionTimeline.h"

#include "core/KeepAlive.h"
#include "core/Node.h"
#include "core/NumericConversions.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace studio::timeline
{

// A tree may be as deep as a script makes it: the walk keeps its own stack of the child lists it
// is inside (copies, holding their nodes) rather than recursing.
void foreachNodeDescendant(tesmo::Node* parent, const std::function<void(tesmo::Node*)>& callback)
{
    if (parent == nullptr)
        return;
    tesmo::KeepAlive keep(parent);
    callback(parent);
    struct Level
    {
        tesmo::Vector<tesmo::Node*> children;
        size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back({parent->getChildren()});
    while (!levels.empty())
    {
        Level& level = levels.back();
        if (level.next == level.children.size())
        {
            levels.pop_back();
            continue;
        }
        tesmo::Node* child = level.children.at(level.next++);
        callback(child);
        levels.push_back({child->getChildren()});
    }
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
    action->_heldTimelines.reserve(_heldTimelines.size());
    for (const auto& [tag, timelines] : _timelineMap)
        for (Timeline* timeline : timelines)
            action->addTimeline(timeline->clone());
    return action;
}

// The last node visited with a tag wins; each tag's timelines are bound once, after the walk, so
// that many nodes sharing a tag cost no more than one. Nothing between the walk and the binding
// changes the tree, which holds the nodes.
void ActionTimeline::startWithTarget(tesmo::Node* target)
{
    tesmo::Action::startWithTarget(target);
    std::map<int, tesmo::Node*> lastNodeOfTag;
    foreachNodeDescendant(target,
                          [this, &lastNodeOfTag](tesmo::Node* node)
                          {
                              auto* data = dynamic_cast<ActionTimelineData*>(node->getUserObject());
                              if (data != nullptr && _timelineMap.count(data->getActionTag()) != 0)
                                  lastNodeOfTag[data->getActionTag()] = node;
                          });
    for (const auto& [tag, node] : lastNodeOfTag)
    {
        auto found = _timelineMap.find(tag);
        if (found == _timelineMap.end())
            continue;
        const tesmo::Vector<Timeline*> timelines = found->second;
        for (Timeline* timeline : timelines)
            timeline->setNode(node);
    }
}

double ActionTimeline::timeAt(int frameIndex) const
{
    return static_cast<double>(frameIndex) * static_cast<double>(_frameInterval);
}

// Time is kept in whole frame intervals computed in double, so that steps of one interval land
// on whole frames. A step past the end frame shows the start frame (looping) or the end frame
// and stops: no frame beyond the end is ever stepped to. Time never runs back before the start
// frame, and a step of no defined length (a NaN speed) moves nothing.
void ActionTimeline::step(float delta)
{
    if (!_playing || _timelineMap.empty() || _duration == 0)
        return;
    const auto advance = static_cast<double>(delta * _timeSpeed);
    if (std::isnan(advance))
        return;
    tesmo::KeepAlive keep(this);
    _time = std::max(_time + advance, timeAt(_startFrame));
    if (_time > timeAt(_endFrame))
    {
        _playing = _loop;
        if (_loop)
        {
            gotoFrameAndPlay(_startFrame, _endFrame, true);
            return;
        }
        _time = timeAt(_endFrame);
    }
    _currentFrame = tesmo::truncateToInt(_time / static_cast<double>(_frameInterval));
    stepToFrame(_currentFrame);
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
    _time = timeAt(_currentFrame);
    resume();
    gotoFrame(_currentFrame);
}

void ActionTimeline::gotoFrameAndPause(int startIndex)
{
    _currentFrame = startIndex;
    _startFrame = startIndex;
    _time = timeAt(_currentFrame);
    pause();
    gotoFrame(_currentFrame);
}

void ActionTimeline::setCurrentFrame(int frameIndex)
{
    if (frameIndex < _startFrame || frameIndex > _endFrame)
        return;
    _currentFrame = frameIndex;
    _time = timeAt(_currentFrame);
}

void ActionTimeline::addTimeline(Timeline* timeline)
{
    if (timeline == nullptr || !_heldTimelines.insert(timeline).second)
        return;
    tesmo::Vector<Timeline*>& tagged = _timelineMap[timeline->getActionTag()];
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
    _heldTimelines.erase(timeline);
    found->second.eraseObject(timeline);
    _timelineList.eraseObject(timeline);
}

// An event handler may add or remove timelines, or drop this action, while they move: the
// count is taken before the pass, so that timelines added meanwhile wait for the next step or
// jump (a handler adding a timeline whose event fires at once would otherwise never end the
// pass), and the list is read afresh at each turn.
void ActionTimeline::moveTimelines(int frameIndex, void (Timeline::*move)(int))
{
    tesmo::KeepAlive keep(this);
    const size_t count = _timelineList.size();
    for (size_t i = 0; i < count && i < _timelineList.size(); ++i)
        (_timelineList.at(i)->*move)(frameIndex);
}

void ActionTimeline::gotoFrame(int frameIndex)
{
    moveTimelines(frameIndex, &Timeline::gotoFrame);
}

void ActionTimeline::stepToFrame(int frameIndex)
{
    moveTimelines(frameIndex, &Timeline::stepToFrame);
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
