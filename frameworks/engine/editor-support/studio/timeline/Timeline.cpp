#include "editor-support/studio/timeline/Timeline.h"

#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/Node.h"
#include "editor-support/studio/timeline/ActionTimeline.h"

#include <limits>

namespace studio::timeline
{

Timeline* Timeline::create()
{
    auto* timeline = new Timeline();
    timeline->autorelease();
    return timeline;
}

// Frames keep whatever timeline they last joined: a dying timeline clears no link, the weak
// links of its frames read null by themselves.
Timeline::~Timeline() = default;

void Timeline::gotoFrame(int frameIndex)
{
    if (_frames.empty())
        return;
    tesmo::KeepAlive keep(this);
    binarySearchKeyFrame(frameIndex);
    apply(frameIndex);
}

void Timeline::stepToFrame(int frameIndex)
{
    if (_frames.empty())
        return;
    tesmo::KeepAlive keep(this);
    updateCurrentKeyFrame(frameIndex);
    apply(frameIndex);
}

void Timeline::addFrame(Frame* frame)
{
    if (frame == nullptr)
        return;
    _frames.pushBack(frame);
    frame->setTimeline(this);
}

void Timeline::insertFrame(Frame* frame, int index)
{
    if (frame == nullptr)
        return;
    if (index < 0 || static_cast<size_t>(index) > _frames.size())
    {
        tesmo::log("Timeline::insertFrame: position %d lies outside 0 .. %zu; nothing inserted", index,
                   _frames.size());
        return;
    }
    _frames.insert(static_cast<size_t>(index), frame);
    frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame)
{
    auto found = _frames.find(frame);
    if (frame == nullptr || found == _frames.end())
        return;
    // The link is cleared while the list still holds the frame.
    tesmo::KeepAlive keep(frame);
    frame->setTimeline(nullptr);
    _frames.erase(found);
    if (frame == _currentKeyFrame)
    {
        _currentKeyFrame = nullptr;
        _currentKeyFrameIndex = 0;
        _betweenDuration = 0;
    }
}

void Timeline::setNode(tesmo::Node* node)
{
    _node = node;
    for (Frame* frame : _frames)
        frame->setNode(node);
}

tesmo::Node* Timeline::getNode() const
{
    return _node.get();
}

void Timeline::setActionTimeline(ActionTimeline* action)
{
    _actionTimeline = action;
}

ActionTimeline* Timeline::getActionTimeline() const
{
    return _actionTimeline.get();
}

Timeline* Timeline::clone()
{
    Timeline* timeline = create();
    timeline->_actionTag = _actionTag;
    for (Frame* frame : _frames)
        timeline->addFrame(frame->clone());
    return timeline;
}

void Timeline::apply(int frameIndex)
{
    if (_currentKeyFrame == nullptr)
        return;
    float percent = 0.0f;
    if (_betweenDuration != 0)
    {
        // Read as unsigned, as the searches read it, the index lies inside the interval.
        const int64_t offset =
            static_cast<int64_t>(static_cast<unsigned int>(frameIndex)) - static_cast<int64_t>(_currentKeyFrameIndex);
        percent = static_cast<float>(offset) / static_cast<float>(_betweenDuration);
    }
    tesmo::KeepAlive keep(_currentKeyFrame);
    _currentKeyFrame->apply(percent);
}

void Timeline::enter(Frame* frame, Frame* next, int frameIndex)
{
    tesmo::KeepAlive keepTimeline(this);
    tesmo::KeepAlive keepFrame(frame);
    tesmo::KeepAlive keepNext(next);
    _currentKeyFrame = frame;
    frame->enterAt(next, static_cast<unsigned int>(frameIndex));
}

void Timeline::setBetween(int64_t difference)
{
    // Frames out of order give negative differences: such an interval has no length.
    if (difference < 0)
        difference = 0;
    constexpr int64_t kLongest = std::numeric_limits<unsigned int>::max();
    _betweenDuration = static_cast<unsigned int>(difference < kLongest ? difference : kLongest);
}

void Timeline::binarySearchKeyFrame(int frameIndex)
{
    const auto index = static_cast<unsigned int>(frameIndex);
    const size_t count = _frames.size();
    const size_t last = count - 1;
    Frame* frame = nullptr;
    Frame* next = nullptr;
    bool needEnter = false;
    if (index < frameIndexAt(0))
    {
        frame = next = _frames.at(0);
        needEnter = _currentKeyFrameIndex >= frameIndexAt(0);
        _currentKeyFrameIndex = 0;
        _betweenDuration = frameIndexAt(0);
    }
    else if (index >= frameIndexAt(last))
    {
        frame = next = _frames.at(last);
        _currentKeyFrameIndex = frameIndexAt(last);
        _betweenDuration = 0;
    }
    else
    {
        int64_t low = 0;
        int64_t high = static_cast<int64_t>(last);
        int64_t target = -1;
        while (low <= high)
        {
            const int64_t mid = (low + high) / 2;
            const auto at = static_cast<size_t>(mid);
            // With frames out of order the middle may be the last one: it brackets nothing.
            if (at + 1 < count && frameIndexAt(at) <= index && index < frameIndexAt(at + 1))
            {
                target = mid;
                break;
            }
            if (frameIndexAt(at) > index)
                high = mid - 1;
            else
                low = mid + 1;
        }
        // No pair brackets the index (frames out of order): nothing tweens from a stale interval.
        if (target < 0)
        {
            _betweenDuration = 0;
            return;
        }
        const auto at = static_cast<size_t>(target);
        frame = _frames.at(at);
        next = _frames.at(at + 1);
        needEnter = target == 0 && _currentKeyFrameIndex < frameIndexAt(0);
        _currentKeyFrameIndex = frameIndexAt(at);
        setBetween(static_cast<int64_t>(frameIndexAt(at + 1)) - static_cast<int64_t>(frameIndexAt(at)));
    }
    // A jump onto a key frame's own index enters it even when it is current, so that the node
    // shows the key frame's values rather than those tweened at a later index.
    if (needEnter || frame != _currentKeyFrame || index == frame->getFrameIndex())
        enter(frame, next, frameIndex);
}

bool Timeline::walkToKeyFrame(unsigned int frameIndex, size_t& from, size_t& to)
{
    const size_t count = _frames.size();
    if (_toIndex >= count)
        _toIndex = 0;
    for (size_t tried = 0; tried < count; ++tried)
    {
        _fromIndex = _toIndex;
        from = _fromIndex;
        _currentKeyFrameIndex = frameIndexAt(from);
        _toIndex = static_cast<unsigned int>(from + 1 < count ? from + 1 : 0);
        to = _toIndex;
        if (frameIndex == frameIndexAt(from) || (frameIndexAt(from) <= frameIndex && frameIndex < frameIndexAt(to)))
            return true;
    }
    return false;
}

void Timeline::updateCurrentKeyFrame(int frameIndex)
{
    const int64_t position = frameIndex;
    const int64_t start = _currentKeyFrameIndex;
    if (start <= position && position < start + static_cast<int64_t>(_betweenDuration))
        return;
    const auto index = static_cast<unsigned int>(frameIndex);
    const size_t last = _frames.size() - 1;
    Frame* from = nullptr;
    Frame* to = nullptr;
    if (index < frameIndexAt(0))
    {
        from = to = _frames.at(0);
        _currentKeyFrameIndex = 0;
        _betweenDuration = frameIndexAt(0);
    }
    else if (index >= frameIndexAt(last))
    {
        // Past the last key frame it is entered once, not on every step: only a change of key
        // frame or of its index (the list changed under it) enters it again.
        from = to = _frames.at(last);
        const bool unchanged = from == _currentKeyFrame && _currentKeyFrameIndex == frameIndexAt(last);
        _currentKeyFrameIndex = frameIndexAt(last);
        _betweenDuration = 0;
        if (unchanged)
            return;
    }
    else
    {
        size_t fromAt = 0;
        size_t toAt = 0;
        if (!walkToKeyFrame(index, fromAt, toAt))
        {
            _betweenDuration = 0;
            return;
        }
        from = _frames.at(fromAt);
        to = _frames.at(toAt);
        setBetween(static_cast<int64_t>(frameIndexAt(toAt)) - static_cast<int64_t>(frameIndexAt(fromAt)));
    }
    enter(from, to, frameIndex);
}

} // namespace studio::timeline
