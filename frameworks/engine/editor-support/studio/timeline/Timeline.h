#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "core/WeakRef.h"
#include "editor-support/studio/timeline/Frame.h"

#include <cstdint>

namespace tesmo
{
class Node;
}

namespace studio::timeline
{

class ActionTimeline;

// The key frames of one kind for one node, in order of addition (ascending frame index when
// loaded). It finds the key frame covering a frame index, enters it and has it interpolate
// toward the next one; a jump enters a key frame when it changes, and also when it lands on the
// key frame's own index. Its node and its action are weak links.
class Timeline : public tesmo::Ref
{
public:
    static Timeline* create();
    Timeline() = default;
    ~Timeline() override;

    // Jumps to frameIndex (searching the frames).
    virtual void gotoFrame(int frameIndex);
    // Plays forward to frameIndex (from the current key frame on).
    virtual void stepToFrame(int frameIndex);

    virtual const tesmo::Vector<Frame*>& getFrames() const { return _frames; }
    // Null does nothing.
    virtual void addFrame(Frame* frame);
    // Inserts before position index; a null frame or an index outside 0 .. count does nothing,
    // the latter with a log line.
    virtual void insertFrame(Frame* frame, int index);
    // Removes the frame's first occurrence; the current key frame removed, the next step or
    // jump enters a key frame again.
    virtual void removeFrame(Frame* frame);

    virtual void setActionTag(int tag) { _actionTag = tag; }
    virtual int getActionTag() const { return _actionTag; }
    // Binds the node and passes it to every frame.
    virtual void setNode(tesmo::Node* node);
    virtual tesmo::Node* getNode() const;
    virtual void setActionTimeline(ActionTimeline* action);
    virtual ActionTimeline* getActionTimeline() const;

    // A new autoreleased timeline with the same tag and clones of the frames, unbound.
    virtual Timeline* clone();

protected:
    virtual void apply(int frameIndex);
    virtual void binarySearchKeyFrame(int frameIndex);
    virtual void updateCurrentKeyFrame(int frameIndex);

private:
    // Makes frame current and enters it with next while at frameIndex, both held until it
    // returns: an event listener may drop either.
    void enter(Frame* frame, Frame* next, int frameIndex);
    unsigned int frameIndexAt(size_t position) const { return _frames.at(position)->getFrameIndex(); }
    // The sequential walk from the stored to index; false when no pair brackets frameIndex
    // (frames out of order), after one round.
    bool walkToKeyFrame(unsigned int frameIndex, size_t& from, size_t& to);
    void setBetween(int64_t difference);

    tesmo::Vector<Frame*> _frames;
    // Not retained: it is one of _frames, and removeFrame forgets it.
    Frame* _currentKeyFrame = nullptr;
    unsigned int _currentKeyFrameIndex = 0;
    unsigned int _fromIndex = 0;
    unsigned int _toIndex = 0;
    unsigned int _betweenDuration = 0;
    int _actionTag = 0;
    tesmo::WeakRef<ActionTimeline> _actionTimeline;
    tesmo::WeakRef<tesmo::Node> _node;
};

} // namespace studio::timeline
