#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "editor-support/studio/ActionNode.h"

#include <rapidjson/document.h>

#include <string>

namespace tesmo
{
class CallFunc;
class Scheduler;
} // namespace tesmo

namespace studio
{

class CsbLoader;
class stExpCsbNode;

// One named UI animation of a layout: an action node per animated widget, played together.
// A per-frame check notices when every node's run is done, then runs the finishing
// call-function and either plays again (loop) or stops checking. An object none of whose widgets
// lives (or that has no nodes) does not play again, loop or not.
class ActionObject : public tesmo::Ref
{
public:
    ActionObject();
    ~ActionObject() override;

    ActionObject(const ActionObject&) = delete;
    ActionObject& operator=(const ActionObject&) = delete;

    // Reads an element of a layout's "actionlist" and binds its nodes under root.
    void initWithDictionary(const rapidjson::Value& dictionary, tesmo::Ref* root);
    void initWithBinary(CsbLoader* loader, const stExpCsbNode* node, tesmo::Ref* root);

    void setName(const char* name);
    const char* getName() const { return _name.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool getLoop() const { return _loop; }
    // Seconds per frame index, handed to every node; a value that is not finite counts as 0.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    // Only stores the time.
    void setCurrentTime(float time) { _currentTime = time; }
    float getCurrentTime() const { return _currentTime; }
    float getTotalTime() const { return _totalTime; }
    // True from play until stop, or until a run without loop has ended.
    bool isPlaying() const { return _playing; }

    void addActionNode(ActionNode* node);
    void removeActionNode(ActionNode* node);
    const tesmo::Vector<ActionNode*>& getActionNodeList() const { return _actionNodeList; }
    // Whether some node's widget still lives.
    bool hasLiveWidget() const;

    // Places every widget at the time (seconds).
    void updateToFrameByTime(float time);
    void play();
    // Plays, and runs the call-function at the end of every run.
    void play(tesmo::CallFunc* func);
    // Only sets the pause flag.
    void pause();
    void stop();
    // The per-frame check.
    void simulationActionUpdate(float dt);

private:
    void addNodeSpan(ActionNode* node, int64_t& longestSpan);
    void setTotalTimeFromSpan(int64_t span);
    void setCallFunc(tesmo::CallFunc* func);

    tesmo::Vector<ActionNode*> _actionNodeList;
    std::string _name;
    bool _loop = false;
    bool _pause = false;
    bool _playing = false;
    float _unitTime = 0.1f;
    float _currentTime = 0.0f;
    tesmo::Scheduler* _scheduler = nullptr;
    tesmo::CallFunc* _callFunc = nullptr;
    float _totalTime = 0.0f;
    bool _checkScheduled = false;
    // Counts the calls of play, so that the check sees a call-function start a new run.
    unsigned int _runCount = 0;
};

} // namespace studio
