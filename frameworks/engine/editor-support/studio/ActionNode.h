#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "core/WeakRef.h"
#include "editor-support/studio/ActionFrame.h"

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tesmo
{
class Action;
class Node;
class Spawn;
} // namespace tesmo

namespace studio
{

class CsbLoader;
class stExpCsbNode;

// The key frames of one widget in a UI animation, in five tracks (move, scale, rotation, tint,
// fade). The widget is found by its action tag under the layout's root and held weakly: once it
// has died the node plays, stops and places nothing and reports its run done. Timing that does
// not fit a float (a step, or a whole track) counts as no time, as a unit time that is not finite
// does; key-frame values read from files keep within a quarter of the float range and binary ones
// that are not finite count as missing, so the widget always stays at finite values.
class ActionNode : public tesmo::Ref
{
public:
    ActionNode() = default;
    ~ActionNode() override;

    ActionNode(const ActionNode&) = delete;
    ActionNode& operator=(const ActionNode&) = delete;

    // Places the widget at the time (seconds) without running actions; true when the last track
    // that decided placed it at or after a frame of its own. A time within float rounding of a key
    // frame's time is that key frame's.
    virtual bool updateActionToTimeLine(float time);
    virtual void playAction();
    virtual void stopAction();
    // Reads the node from an element of a layout's "actionnodelist" and binds it under root.
    virtual void initWithDictionary(const rapidjson::Value& dictionary, tesmo::Ref* root);
    virtual void initWithBinary(CsbLoader* loader, const stExpCsbNode* node, tesmo::Ref* root);
    // Whether the last run has finished; true without a run or a live widget.
    virtual bool isActionDoneOnce();
    // The widget while it lives.
    virtual tesmo::Node* getActionNode();
    // Rebuilds the spawn of per-track sequences from the frames and the unit time.
    virtual tesmo::Spawn* refreshActionProperty();
    virtual void runAction();
    virtual void initActionNodeFromRoot(tesmo::Ref* root);
    virtual void easingToFrame(float duration, float delayTime, ActionFrame* sourceFrame, ActionFrame* destFrame);

    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    // The animated widget; only nodes are kept.
    void setObject(tesmo::Ref* object);
    tesmo::Ref* getObject();

    // Appends a frame to the track of its type; frames of an unknown type are ignored.
    void addFrame(ActionFrame* frame);
    void deleteFrame(ActionFrame* frame);
    void clearAllFrame();
    const tesmo::Vector<ActionFrame*>& getFrames(ActionFrameType type) const;

    // The smallest first and the largest last frame index over the non-empty tracks; 0 when all
    // are empty.
    int getFirstFrameIndex() const;
    int getLastFrameIndex() const;

private:
    void releaseRunState();
    // Duration from one frame index to another at the unit time, without overflowing; 0 when it
    // does not fit a float.
    float spanDuration(int fromIndex, int toIndex) const;
    // Seconds from the timeline's start, exact enough to compare with any float time.
    double frameTime(int index) const;
    // The durations of a track's steps; all 0 when the track would last longer than a float holds.
    std::vector<float> trackDurations(const tesmo::Vector<ActionFrame*>& frames) const;

    float _unitTime = 0.1f;
    int _actionTag = 0;
    tesmo::Spawn* _actionSpawn = nullptr;
    // The running copy of the spawn belongs to the action manager alone: a widget whose actions
    // were removed lets go of it, and with it of the widget.
    tesmo::WeakRef<tesmo::Action> _action;
    tesmo::WeakRef<tesmo::Node> _object;
    std::array<tesmo::Vector<ActionFrame*>, kActionFrameTypeCount> _frameArray;
};

// Frame index spans and durations of the timeline, in 64 bits so that no index pair overflows.
int64_t frameSpan(int firstIndex, int lastIndex);

} // namespace studio
