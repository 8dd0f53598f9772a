#pragma once

#include "core/Map.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "core/WeakRef.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "editor-support/builder/CCBAnimationManagerDelegate.h"
#include "editor-support/builder/CCBSequence.h"
#include "extensions/ControlEvents.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{
class Action;
class ActionInterval;
class CallFunc;
class FiniteTimeAction;
class Node;
class Sequence;
} // namespace tesmo

namespace builder
{

class CCBKeyframe;

// Holds the timelines of one loaded document and plays them: each keyframe pair of each animated
// property becomes an action on its node, properties a sequence leaves alone return to their base
// values, and the document's root runs the callbacks, sounds and the completion that chains on.
// Nodes, root and owner are held weakly: a node a script freed is skipped and forgotten, a dead
// root plays nothing, a dead owner takes no callbacks.
class CCBAnimationManager : public tesmo::Ref
{
public:
    using PropertyMap = tesmo::Map<std::string, CCBSequenceProperty*>;
    using SequenceTable = std::unordered_map<int, PropertyMap>;

    CCBAnimationManager();
    ~CCBAnimationManager() override;

    virtual bool init() { return true; }

    tesmo::Vector<CCBSequence*>& getSequences() { return _sequences; }
    void setSequences(const tesmo::Vector<CCBSequence*>& sequences) { _sequences = sequences; }
    int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }
    void setAutoPlaySequenceId(int id) { _autoPlaySequenceId = id; }
    tesmo::Node* getRootNode() const { return _rootNode.get(); }
    void setRootNode(tesmo::Node* rootNode) { _rootNode = rootNode; }
    tesmo::Ref* getOwner() const { return _owner.get(); }
    void setOwner(tesmo::Ref* owner) { _owner = owner; }
    const tesmo::Size& getRootContainerSize() const { return _rootContainerSize; }
    void setRootContainerSize(const tesmo::Size& size) { _rootContainerSize = size; }
    bool isJSControlled() const { return _jsControlled; }
    void setJSControlled(bool controlled) { _jsControlled = controlled; }
    CCBAnimationManagerDelegate* getDelegate() const { return _delegate; }
    // Retains a delegate that is a Ref, releasing the one before.
    void setDelegate(CCBAnimationManagerDelegate* delegate);

    std::string getDocumentControllerName() const { return _documentControllerName; }
    void setDocumentControllerName(const std::string& name) { _documentControllerName = name; }
    void addDocumentOutletName(const std::string& name)
    {
        _documentOutletNames.push_back(tesmo::Value(name));
    }
    // A null node is ignored, as are the other node-keyed setters' null nodes.
    void addDocumentOutletNode(tesmo::Node* node);
    tesmo::ValueVector& getDocumentOutletNames() { return _documentOutletNames; }
    // The live nodes, in order. Held weakly: the document root may be one of them, and it holds
    // this manager.
    tesmo::Vector<tesmo::Node*> getDocumentOutletNodes() const { return liveNodes(_documentOutletNodes); }
    void addDocumentCallbackName(const std::string& name)
    {
        _documentCallbackNames.push_back(tesmo::Value(name));
    }
    void addDocumentCallbackNode(tesmo::Node* node);
    void addDocumentCallbackControlEvents(tesmo::extension::ControlEventType events);
    tesmo::ValueVector& getDocumentCallbackNames() { return _documentCallbackNames; }
    tesmo::Vector<tesmo::Node*> getDocumentCallbackNodes() const { return liveNodes(_documentCallbackNodes); }
    tesmo::ValueVector& getDocumentCallbackControlEvents() { return _documentCallbackControlEvents; }
    tesmo::ValueVector& getKeyframeCallbacks() { return _keyframeCallbacks; }
    std::string getLastCompletedSequenceName() const { return _lastCompletedSequenceName; }
    // The running sequence's name, or null when none runs.
    const char* getRunningSequenceName() const;
    void debug() {}

    // The node's content size, or the root container size for null.
    tesmo::Size getContainerSize(tesmo::Node* node) const;

    void addNode(tesmo::Node* node, const SequenceTable& sequences);
    void setBaseValue(const tesmo::Value& value, tesmo::Node* node, const std::string& propertyName);
    // Holds the object once; null stores nothing.
    void setObject(tesmo::Ref* object, tesmo::Node* node, const std::string& propertyName);
    tesmo::Ref* getObject(tesmo::Node* node, const std::string& propertyName);
    // Appends every base object held, for the walk of holds: a node holding the manager (as its
    // user object, say) and held by it would keep both alive for good.
    void appendBaseObjects(std::vector<const tesmo::Ref*>& held) const;
    void setCallFunc(tesmo::CallFunc* callFunc, const std::string& callbackNamed);
    void moveAnimationsFromNode(tesmo::Node* fromNode, tesmo::Node* toNode);

    int getSequenceId(const char* sequenceName) const;
    CCBSequence* getSequence(int sequenceId) const;
    float getSequenceDuration(const char* sequenceName) const;

    void runAnimationsForSequenceNamed(const char* name);
    void runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration);
    void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);

    tesmo::Sequence* actionForCallbackChannel(CCBSequenceProperty* channel);
    tesmo::Sequence* actionForSoundChannel(CCBSequenceProperty* channel);

private:
    // What the manager knows of one animated node.
    struct NodeRecord
    {
        tesmo::WeakRef<tesmo::Node> node;
        bool hasSequences = false;
        SequenceTable sequences;
        std::map<std::string, tesmo::Value> baseValues;
        std::map<std::string, tesmo::Ref*> baseObjects; // each held once
    };

    // The node's record while the node lives; a record of a dead node is dropped.
    NodeRecord* recordOf(tesmo::Node* node);
    NodeRecord& ensureRecord(tesmo::Node* node);
    static void releaseObjects(NodeRecord& record);
    static tesmo::Vector<tesmo::Node*> liveNodes(const std::vector<tesmo::WeakRef<tesmo::Node>>& nodes);
    void dropDeadRecords();

    const tesmo::Value* baseValue(NodeRecord& record, const std::string& name) const;
    void runNode(NodeRecord& record, int sequenceId, float tween);
    void setFirstFrame(tesmo::Node* node, CCBSequenceProperty* property, float tween);
    void runAction(tesmo::Node* node, CCBSequenceProperty* property, float tween);
    tesmo::ActionInterval* getAction(CCBKeyframe* previous, CCBKeyframe* keyframe, const std::string& name,
                                     tesmo::Node* node);
    tesmo::ActionInterval* getEaseAction(tesmo::ActionInterval* action, int easingType, float easingOption);
    void setAnimatedProperty(const std::string& name, tesmo::Node* node, const tesmo::Value& value,
                             tesmo::Ref* object, float tween);
    bool absolutePosition(tesmo::Node* node, const tesmo::Value& value, tesmo::Vec2& position);
    bool scaledPair(tesmo::Node* node, const tesmo::Value& value, float& x, float& y);
    // The action of one callback key frame's value [name, target type]; null when it has none.
    tesmo::FiniteTimeAction* callbackActionFor(const tesmo::Value& value);
    void sequenceCompleted();
    void setRunningSequence(CCBSequence* sequence);

    bool _jsControlled = false;
    tesmo::WeakRef<tesmo::Ref> _owner;
    tesmo::Vector<CCBSequence*> _sequences;
    std::unordered_map<tesmo::Node*, NodeRecord> _nodes;
    int _autoPlaySequenceId = 0;
    tesmo::WeakRef<tesmo::Node> _rootNode;
    tesmo::Size _rootContainerSize;
    CCBAnimationManagerDelegate* _delegate = nullptr;
    CCBSequence* _runningSequence = nullptr; // held until it completes or another starts
    tesmo::ValueVector _documentOutletNames;
    std::vector<tesmo::WeakRef<tesmo::Node>> _documentOutletNodes;
    tesmo::ValueVector _documentCallbackNames;
    std::vector<tesmo::WeakRef<tesmo::Node>> _documentCallbackNodes;
    tesmo::ValueVector _documentCallbackControlEvents;
    tesmo::ValueVector _keyframeCallbacks;
    tesmo::Map<std::string, tesmo::Action*> _keyframeCallFuncs;
    std::string _documentControllerName;
    std::string _lastCompletedSequenceName;
};

} // namespace builder
