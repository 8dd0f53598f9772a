/*
 * Turns the key frames read for one widget into engine actions, and can also place the widget at a
 * given time without running any. Both readers build frames, append them to one track per frame
 * type and then look the widget up by its tag. refreshActionProperty makes a sequence of each
 * track and joins them in a retained spawn, which playAction clones for every run. Frames and
 * widget have to be in place before that refresh, which setUnitTime also triggers; frames added
 * later do not play until the next one.
 */
#include "editor-support/studio/ActionNode.h"

#include "actions/ActionInterval.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "core/Node.h"
#include "editor-support/studio/ActionFadeFrame.h"
#include "editor-support/studio/ActionMoveFrame.h"
#include "editor-support/studio/ActionRotationFrame.h"
#include "editor-support/studio/ActionScaleFrame.h"
#include "editor-support/studio/ActionTintFrame.h"
#include "editor-support/studio/ActionWidgetIndex.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/ValueTexts.h"
#include "editor-support/studio/armature/ProcessBase.h"
#include "ui/Widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace studio
{

namespace
{

// A byte of a colour as the editor's ints give it: the low 8 bits.
uint8_t colourByte(int value)
{
    // Values wrap instead of being clamped: 256 gives 0 and -1 gives 255. Going through unsigned
    // keeps the masking well defined for negative input.
    return static_cast<uint8_t>(static_cast<unsigned int>(value) & 0xFFu);
}

// The common part of every frame read from a key frame.
template<class Frame>
Frame* newFrame(int frameIndex, int easingType, const std::vector<float>& parameters)
{
    auto* frame = new Frame();
    frame->autorelease();
    frame->setFrameIndex(frameIndex);
    frame->setEasingType(easingType);
    frame->setEasingParameter(parameters);
    return frame;
}

// What a binary key frame has read so far; "frameid" and "tweenType" carry over to the next
// key frames of the node.
struct BinaryKeyFrame
{
    int frameIndex = 0;
    int easingType = 0;
    std::vector<float> parameters;
    // Held until positiony completes the pair. It is not reset between key frames, so a positiony
    // without a positionx takes the last x read; scaleX works the same way.
    float positionX = 0.0f;
    float scaleX = 0.0f;
    int green = 255;
    int blue = 255;
};

// Seconds as a float; what does not fit one counts as no time, as a unit time that is not finite
// does.
float finiteSeconds(double seconds)
{
    const auto narrowed = static_cast<float>(seconds);
    return std::isfinite(narrowed) ? narrowed : 0.0f;
}

// A caller's time and index × unit time may differ in their last bits: within float rounding the
// time is the key frame's.
bool isAtKeyFrame(double frameTime, float time)
{
    // The tolerance grows with the larger time. Frame 3 at a unit time of 0.1f lies near
    // 0.3000000045 while 0.3f is near 0.3000000119; the gap of about 7e-9 is within the tolerance
    // of about 3.6e-8. When both times are 0 the tolerance is 0 and the <= still accepts them.
    const double tolerance =
        std::numeric_limits<float>::epsilon() * std::max(std::fabs(frameTime), std::fabs(static_cast<double>(time)));
    return std::fabs(frameTime - time) <= tolerance;
}

// How far the time lies from one frame time to the next, within [0, 1].
float progressBetween(double fromTime, double toTime, float time)
{
    // From 1 to 3 seconds, a time of 1.5 gives 0.25. Equal frame times can give 0/0, and that NaN
    // has to be caught before the clamp, whose comparisons would let it through.
    const double progress = (time - fromTime) / (toTime - fromTime);
    if (std::isnan(progress))
        return 0.0f;
    return static_cast<float>(std::clamp(progress, 0.0, 1.0));
}

// A track may play no longer than this: the sequence adds its steps' durations in floats, and the
// rounding of those sums must not reach infinity.
constexpr double kLongestTrackSeconds = std::numeric_limits<float>::max() / 2.0;

// A number of a binary key frame; one that is not finite counts as missing.
float fileFloat(const char* text)
{
    return finiteOr(floatFromText(text), 0.0f);
}

// A key frame's value, within a quarter of the float range: the step from one frame to the next,
// and an ease's overshoot beyond it, then stay finite.
float frameValue(float value)
{
    // Two values at opposite limits differ by half the float maximum, which leaves a factor of two
    // for overshoot. NaN would pass the clamp unchanged, so binary values go through fileFloat
    // first.
    constexpr float kLargest = std::numeric_limits<float>::max() / 4.0f;
    return std::clamp(value, -kLargest, kLargest);
}

} // namespace

int64_t frameSpan(int firstIndex, int lastIndex)
{
    // Both indices are widened before subtracting, so INT_MAX minus -1 gives 2147483648 instead of
    // overflowing. The span is negative when the last index is the smaller one.
    return static_cast<int64_t>(lastIndex) - static_cast<int64_t>(firstIndex);
}

ActionNode::~ActionNode()
{
    releaseRunState();
}

void ActionNode::releaseRunState()
{
    // Only the link to the running action is dropped here; the action itself is not stopped.
    // Afterwards stopAction cannot reach it and isActionDoneOnce reports true, so a run should be
    // stopped before the spawn is rebuilt.
    _action.reset();
    if (_actionSpawn != nullptr)
    {
        _actionSpawn->release();
        _actionSpawn = nullptr;
    }
}

float ActionNode::spanDuration(int fromIndex, int toIndex) const
{
    return finiteSeconds(static_cast<double>(frameSpan(fromIndex, toIndex)) * _unitTime);
}

double ActionNode::frameTime(int index) const
{
    return static_cast<double>(index) * _unitTime;
}

std::vector<float> ActionNode::trackDurations(const tesmo::Vector<ActionFrame*>& frames) const
{
    // Entry i - 1 is the step from frame i - 1 to frame i: indices 0, 10 and 25 at a unit time of
    // 0.1 give 1.0 and 1.5 seconds. A track with fewer than two frames gives an empty list.
    std::vector<float> durations;
    double total = 0.0;
    for (size_t i = 1; i < frames.size(); ++i)
    {
        durations.push_back(spanDuration(frames.at(i - 1)->getFrameIndex(), frames.at(i)->getFrameIndex()));
        // A step back to a smaller index has a negative duration; it counts as 0 here so that it
        // cannot hide an overlong total.
        total += std::max(durations.back(), 0.0f);
    }
    // A track too long for a float plays as if the unit time were 0.
    if (!(total <= kLongestTrackSeconds))
        std::fill(durations.begin(), durations.end(), 0.0f);
    return durations;
}

void ActionNode::setUnitTime(float unitTime)
{
    // Frames store indices, not seconds, so a new unit time changes the step durations and the
    // spawn has to be rebuilt.
    _unitTime = std::isfinite(unitTime) ? unitTime : 0.0f;
    refreshActionProperty();
}

void ActionNode::setObject(tesmo::Ref* object)
{
    // Null or an object that is not a Node empties the reference. Binding does not build a spawn;
    // that takes a refresh afterwards.
    _object = dynamic_cast<tesmo::Node*>(object);
}

tesmo::Ref* ActionNode::getObject()
{
    return _object.get();
}

tesmo::Node* ActionNode::getActionNode()
{
    return _object.get();
}

void ActionNode::addFrame(ActionFrame* frame)
{
    if (frame == nullptr)
        return;
    const int type = frame->getFrameType();
    if (type < 0 || type >= kActionFrameTypeCount)
        return;
    // Frames are appended, not sorted. The first and last index and the placement on the timeline
    // rely on their being added in rising index order.
    _frameArray[static_cast<size_t>(type)].pushBack(frame);
}

// The spawn is not rebuilt here, so a removed frame goes on playing until the next refresh.
void ActionNode::deleteFrame(ActionFrame* frame)
{
    if (frame == nullptr)
        return;
    for (auto& frames : _frameArray)
        frames.eraseObject(frame);
}

void ActionNode::clearAllFrame()
{
    for (auto& frames : _frameArray)
        frames.clear();
}

const tesmo::Vector<ActionFrame*>& ActionNode::getFrames(ActionFrameType type) const
{
    // The type indexes the array unchecked, unlike in addFrame, so it must be one of the track
    // types.
    return _frameArray[static_cast<size_t>(type)];
}

// One list element can yield up to five frames, one per track, that share its index and easing.
// The presence of positionx, scalex, rotation, opacity or colorr decides whether a frame is made;
// positiony alone, for example, makes none.
void ActionNode::initWithDictionary(const rapidjson::Value& dictionary, tesmo::Ref* root)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    setActionTag(json.getIntValue_json(dictionary, "ActionTag"));
    // Each list is found once: a member search per element would cost the object's size each time.
    const int frameCount = json.getArrayCount_json(dictionary, "actionframelist");
    const rapidjson::Value& frameList = json.getSubDictionary_json(dictionary, "actionframelist");
    for (int i = 0; i < frameCount; ++i)
    {
        const rapidjson::Value& element = json.getSubDictionary_json(frameList, i);
        const int frameIndex = json.getIntValue_json(element, "frameid");
        const int easingType = json.getIntValue_json(element, "tweenType");
        std::vector<float> parameters;
        const int parameterCount = json.getArrayCount_json(element, "tweenParameter");
        const rapidjson::Value& parameterList = json.getSubDictionary_json(element, "tweenParameter");
        // A negative count converted to size_t would ask for an enormous reserve, hence the lower
        // bound of 0.
        parameters.reserve(static_cast<size_t>(std::max(parameterCount, 0)));
        for (int k = 0; k < parameterCount; ++k)
            parameters.push_back(json.getFloatValue_json(parameterList, k));

        if (json.checkObjectExist_json(element, "positionx"))
        {
            auto* frame = newFrame<ActionMoveFrame>(frameIndex, easingType, parameters);
            frame->setPosition(
                tesmo::Vec2(frameValue(json.getFloatValue_json(element, "positionx")),
                            frameValue(json.getFloatValue_json(element, "positiony"))));
            addFrame(frame);
        }
        if (json.checkObjectExist_json(element, "scalex"))
        {
            auto* frame = newFrame<ActionScaleFrame>(frameIndex, easingType, parameters);
            frame->setScaleX(frameValue(json.getFloatValue_json(element, "scalex")));
            frame->setScaleY(frameValue(json.getFloatValue_json(element, "scaley")));
            addFrame(frame);
        }
        if (json.checkObjectExist_json(element, "rotation"))
        {
            auto* frame = newFrame<ActionRotationFrame>(frameIndex, easingType, parameters);
            frame->setRotation(frameValue(json.getFloatValue_json(element, "rotation")));
            addFrame(frame);
        }
        if (json.checkObjectExist_json(element, "opacity"))
        {
            auto* frame = newFrame<ActionFadeFrame>(frameIndex, easingType, parameters);
            frame->setOpacity(json.getIntValue_json(element, "opacity"));
            addFrame(frame);
        }
        if (json.checkObjectExist_json(element, "colorr"))
        {
            auto* frame = newFrame<ActionTintFrame>(frameIndex, easingType, parameters);
            frame->setColor(tesmo::Color3B(colourByte(json.getIntValue_json(element, "colorr")),
                                           colourByte(json.getIntValue_json(element, "colorg")),
                                           colourByte(json.getIntValue_json(element, "colorb"))));
            addFrame(frame);
        }
    }
    // Binding comes after the tag has been read, because the search goes by it. No spawn exists
    // yet: ActionObject::addActionNode causes it to be built by setting the unit time.
    initActionNodeFromRoot(root);
}

void ActionNode::initWithBinary(CsbLoader* loader, const stExpCsbNode* node, tesmo::Ref* root)
{
    // The frame list is only noted in this pass and read after it, so it may stand before or after
    // the tag.
    const stExpCsbNode* frameList = nullptr;
    for (const stExpCsbNode& child : csbChildren(node, loader))
    {
        if (csbNameIs(child, loader, "ActionTag"))
            setActionTag(intFromText(csbValue(child, loader)));
        else if (csbNameIs(child, loader, "actionframelist"))
            frameList = &child;
    }
    BinaryKeyFrame key;
    for (const stExpCsbNode& keyFrame : csbChildren(frameList, loader))
    {
        // Parameters, green and blue start afresh, while the other values stay. After a key frame
        // with frameid 10, one that lacks a frameid also lands on index 10.
        key.parameters.clear();
        key.green = 255;
        key.blue = 255;
        // Entries are handled in file order, and a frame is built the moment its closing entry
        // arrives, from what has been read by then. So frameid, tweenType and tweenParameter must
        // come before the values, positionx before positiony, scalex before scaley, and colorb and
        // colorg before colorr.
        for (const stExpCsbNode& entry : csbChildren(&keyFrame, loader))
        {
            const char* name = csbName(entry, loader);
            const char* value = csbValue(entry, loader);
            if (std::strcmp(name, "frameid") == 0)
            {
                key.frameIndex = intFromText(value);
            }
            else if (std::strcmp(name, "tweenType") == 0)
            {
                key.easingType = intFromText(value);
            }
            else if (std::strcmp(name, "tweenParameter") == 0)
            {
                for (const stExpCsbNode& parameter : csbChildren(&entry, loader))
                    key.parameters.push_back(fileFloat(csbValue(parameter, loader)));
            }
            else if (std::strcmp(name, "positionx") == 0)
            {
                key.positionX = frameValue(fileFloat(value));
            }
            else if (std::strcmp(name, "positiony") == 0)
            {
                auto* frame = newFrame<ActionMoveFrame>(key.frameIndex, key.easingType, key.parameters);
                frame->setPosition(tesmo::Vec2(key.positionX, frameValue(fileFloat(value))));
                addFrame(frame);
            }
            else if (std::strcmp(name, "scalex") == 0)
            {
                key.scaleX = frameValue(fileFloat(value));
            }
            else if (std::strcmp(name, "scaley") == 0)
            {
                auto* frame = newFrame<ActionScaleFrame>(key.frameIndex, key.easingType, key.parameters);
                frame->setScaleX(key.scaleX);
                frame->setScaleY(frameValue(fileFloat(value)));
                addFrame(frame);
            }
            else if (std::strcmp(name, "rotation") == 0)
            {
                auto* frame = newFrame<ActionRotationFrame>(key.frameIndex, key.easingType, key.parameters);
                frame->setRotation(frameValue(fileFloat(value)));
                addFrame(frame);
            }
            else if (std::strcmp(name, "opacity") == 0)
            {
                auto* frame = newFrame<ActionFadeFrame>(key.frameIndex, key.easingType, key.parameters);
                frame->setOpacity(intFromText(value));
                addFrame(frame);
            }
            else if (std::strcmp(name, "colorb") == 0)
            {
                key.blue = intFromText(value);
            }
            else if (std::strcmp(name, "colorg") == 0)
            {
                key.green = intFromText(value);
            }
            else if (std::strcmp(name, "colorr") == 0)
            {
                // The red entry closes the colour: colorb 0, colorg 128 and then colorr 255 give
                // (255, 128, 0). Without the first two, green and blue are 255.
                auto* frame = newFrame<ActionTintFrame>(key.frameIndex, key.easingType, key.parameters);
                frame->setColor(tesmo::Color3B(colourByte(intFromText(value)), colourByte(key.green),
                                               colourByte(key.blue)));
                addFrame(frame);
            }
        }
    }
    initActionNodeFromRoot(root);
}

void ActionNode::initActionNodeFromRoot(tesmo::Ref* root)
{
    auto* widget = dynamic_cast<tesmo::ui::Widget*>(root);
    if (widget == nullptr)
        return;
    // Without a match the earlier binding stays. A node that was never bound keeps its frames but
    // plays nothing until setObject gives it a widget and the spawn is refreshed.
    if (tesmo::ui::Widget* found = ActionWidgetIndex::find(widget, _actionTag))
        setObject(found);
}

tesmo::Spawn* ActionNode::refreshActionProperty()
{
    // Without a live widget nothing is rebuilt, and a spawn made earlier is left as it is.
    if (getActionNode() == nullptr)
        return nullptr;
    tesmo::Vector<tesmo::FiniteTimeAction*> sequences;
    for (const auto& frames : _frameArray)
    {
        tesmo::Vector<tesmo::FiniteTimeAction*> steps;
        const std::vector<float> durations = trackDurations(frames);
        // A step leads from one frame to the next, so the loop starts at the second frame. A track
        // with a single frame adds nothing to the spawn; its value reaches the widget only through
        // updateActionToTimeLine.
        for (size_t i = 1; i < frames.size(); ++i)
        {
            if (tesmo::ActionInterval* step = frames.at(i)->getAction(durations[i - 1]))
                steps.pushBack(step);
        }
        if (!steps.empty())
        {
            if (tesmo::Sequence* sequence = tesmo::Sequence::create(steps))
                sequences.pushBack(sequence);
        }
    }
    // The old spawn has to be released before the member is overwritten, or its reference would
    // leak. If no track has a step, the member stays null and playAction does nothing.
    releaseRunState();
    if (!sequences.empty())
    {
        _actionSpawn = tesmo::Spawn::create(sequences);
        // The spawn must outlive the autorelease pool to serve later runs; releaseRunState gives
        // this reference back. Callers get a pointer they do not own.
        if (_actionSpawn != nullptr)
            _actionSpawn->retain();
    }
    return _actionSpawn;
}

void ActionNode::playAction()
{
    if (getActionNode() == nullptr || _actionSpawn == nullptr)
        return;
    tesmo::Spawn* copy = _actionSpawn->clone();
    // The clone keeps a run's target and progress out of the stored spawn. As _action is only a
    // weak reference, the new sequence lives on the autorelease pool until runAction, called right
    // after, hands it to the widget.
    _action = copy != nullptr ? tesmo::Sequence::create(tesmo::Vector<tesmo::FiniteTimeAction*>{copy}) : nullptr;
    runAction();
}

void ActionNode::runAction()
{
    tesmo::Node* node = getActionNode();
    if (node != nullptr && _action)
        node->runAction(_action.get());
}

void ActionNode::stopAction()
{
    tesmo::Node* node = getActionNode();
    if (node != nullptr && _action)
        node->stopAction(_action.get());
}

bool ActionNode::isActionDoneOnce()
{
    tesmo::Action* action = _action.get();
    // The action manager drops a finished action, which empties the weak reference, so a missing
    // action counts as done. isDone covers the moments before that.
    if (action == nullptr || getActionNode() == nullptr)
        return true;
    return action->isDone();
}

int ActionNode::getFirstFrameIndex() const
{
    int first = 99999;
    bool any = false;
    for (const auto& frames : _frameArray)
    {
        if (frames.empty())
            continue;
        any = true;
        // Only the front of each track is examined, which is its smallest index only if frames
        // were added in order. Tracks running 5 to 20 and 0 to 15 give 0 here and 20 from
        // getLastFrameIndex.
        first = std::min(first, frames.front()->getFrameIndex());
    }
    return any ? first : 0;
}

int ActionNode::getLastFrameIndex() const
{
    int last = -1;
    bool any = false;
    for (const auto& frames : _frameArray)
    {
        if (frames.empty())
            continue;
        any = true;
        last = std::max(last, frames.back()->getFrameIndex());
    }
    return any ? last : 0;
}

// Each track is settled by its first frame at or after the time, and the loop over it ends there.
// A track that is empty or lies wholly before the time changes neither the widget nor the result,
// so the widget keeps the values it already had.
bool ActionNode::updateActionToTimeLine(float time)
{
    bool result = false;
    if (getActionNode() == nullptr)
        return result;
    for (const auto& frames : _frameArray)
    {
        for (size_t i = 0; i < frames.size(); ++i)
        {
            ActionFrame* frame = frames.at(i);
            const double at = frameTime(frame->getFrameIndex());
            if (isAtKeyFrame(at, time))
            {
                easingToFrame(1.0f, 1.0f, nullptr, frame);
                result = true;
                break;
            }
            if (at > time)
            {
                // Before the track's first frame the widget already takes that frame's value, but
                // the result is false.
                if (i == 0)
                {
                    easingToFrame(1.0f, 1.0f, nullptr, frame);
                    result = false;
                }
                else
                {
                    ActionFrame* source = frames.at(i - 1);
                    const float duration = spanDuration(source->getFrameIndex(), frame->getFrameIndex());
                    // The earlier frame is applied in full first, because the action towards the
                    // next frame starts from the widget's present state. With frames at 1 and 3
                    // seconds and a time of 1.5, the widget is put at the first and then moved a
                    // quarter of the way, before easing.
                    easingToFrame(duration, 1.0f, nullptr, source);
                    easingToFrame(duration, progressBetween(frameTime(source->getFrameIndex()), at, time), source,
                                  frame);
                    result = true;
                }
                break;
            }
        }
    }
    return result;
}

// Drives an action by hand, without the action manager. Despite its name, delayTime is the
// progress from 0 to 1 passed to update, not a wait in seconds; 1 gives the destination frame's
// own value. The start must precede the update, since it sets the target and the values to begin
// from.
void ActionNode::easingToFrame(float duration, float delayTime, ActionFrame* sourceFrame, ActionFrame* destFrame)
{
    if (destFrame == nullptr)
        return;
    tesmo::ActionInterval* action = destFrame->getAction(duration, sourceFrame);
    tesmo::Node* node = getActionNode();
    if (action == nullptr || node == nullptr)
        return;
    action->startWithTarget(node);
    action->update(delayTime);
    // The action only placed the widget; it lets go of it at once.
    action->stop();
}

} // namespace studio
