/*
 * Plays the nodes of one UI animation together and watches for the end of the run. Reading sets
 * the unit time, builds the nodes and derives the total time from the longest of them. play places
 * the widgets at time 0, starts the nodes and schedules a check for every frame. Once all nodes
 * are done, the check executes the call-function and then plays again or ends the run.
 */
#include "editor-support/studio/ActionObject.h"

#include "actions/CallFunc.h"
#include "core/Director.h"
#include "core/KeepAlive.h"
#include "core/Scheduler.h"
#include "core/Timer.h"
#include "editor-support/studio/ActionWidgetIndex.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/ValueTexts.h"

#include <algorithm>
#include <cmath>

namespace studio
{

ActionObject::ActionObject()
{
    // Retained so that the destructor can still unschedule the check through it, whatever the
    // director does meanwhile.
    _scheduler = tesmo::Director::getInstance()->getScheduler();
    if (_scheduler != nullptr)
        _scheduler->retain();
}

ActionObject::~ActionObject()
{
    if (_scheduler != nullptr)
    {
        _scheduler->unschedule(tesmo::scheduleSelector(&ActionObject::simulationActionUpdate), this);
        _scheduler->release();
    }
    _actionNodeList.clear();
    if (_callFunc != nullptr)
        _callFunc->release();
}

void ActionObject::setName(const char* name)
{
    _name = name != nullptr ? name : "";
}

void ActionObject::setUnitTime(float unitTime)
{
    _unitTime = std::isfinite(unitTime) ? unitTime : 0.0f;
    // Each node rebuilds its spawn and loses its link to a running action, so call this before
    // play.
    for (ActionNode* node : _actionNodeList)
        node->setUnitTime(_unitTime);
}

void ActionObject::addNodeSpan(ActionNode* node, int64_t& longestSpan)
{
    // Spans are measured within a node, not across nodes: one from 0 to 30 and one from 20 to 60
    // give 40, or 4 seconds at a unit time of 0.1.
    longestSpan = std::max(longestSpan, frameSpan(node->getFirstFrameIndex(), node->getLastFrameIndex()));
}

void ActionObject::setTotalTimeFromSpan(int64_t span)
{
    // A time beyond the float range counts as none, as a unit time that is not finite does.
    const auto total = static_cast<float>(static_cast<double>(span) * _unitTime);
    _totalTime = std::isfinite(total) ? total : 0.0f;
}

void ActionObject::initWithDictionary(const rapidjson::Value& dictionary, tesmo::Ref* root)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    setName(json.getStringValue_json(dictionary, "name"));
    setLoop(json.getBooleanValue_json(dictionary, "loop"));
    setUnitTime(json.getFloatValue_json(dictionary, "unittime"));
    const ActionWidgetIndex::Reading reading(root);
    int64_t longestSpan = 0;
    const int nodeCount = json.getArrayCount_json(dictionary, "actionnodelist");
    const rapidjson::Value& nodeList = json.getSubDictionary_json(dictionary, "actionnodelist");
    for (int i = 0; i < nodeCount; ++i)
    {
        auto* node = new ActionNode();
        node->autorelease();
        node->initWithDictionary(json.getSubDictionary_json(nodeList, i), root);
        // The node is read and bound first, because adding it builds its spawn, which needs the
        // frames and a live widget.
        addActionNode(node);
        addNodeSpan(node, longestSpan);
    }
    setTotalTimeFromSpan(longestSpan);
}

void ActionObject::initWithBinary(CsbLoader* loader, const stExpCsbNode* node, tesmo::Ref* root)
{
    // The list is read after this loop, so the unit time applies to the nodes wherever it stands
    // among the children.
    const stExpCsbNode* nodeList = nullptr;
    for (const stExpCsbNode& child : csbChildren(node, loader))
    {
        const char* value = csbValue(child, loader);
        if (csbNameIs(child, loader, "name"))
            setName(value);
        else if (csbNameIs(child, loader, "loop"))
            setLoop(intFromText(value) == 1);
        else if (csbNameIs(child, loader, "unittime"))
            setUnitTime(floatFromText(value));
        else if (csbNameIs(child, loader, "actionnodelist"))
            nodeList = &child;
    }
    if (nodeList == nullptr)
        return;
    const ActionWidgetIndex::Reading reading(root);
    int64_t longestSpan = 0;
    for (const stExpCsbNode& entry : csbChildren(nodeList, loader))
    {
        auto* actionNode = new ActionNode();
        actionNode->autorelease();
        actionNode->initWithBinary(loader, &entry, root);
        addActionNode(actionNode);
        addNodeSpan(actionNode, longestSpan);
    }
    setTotalTimeFromSpan(longestSpan);
}

void ActionObject::addActionNode(ActionNode* node)
{
    if (node == nullptr)
        return;
    _actionNodeList.pushBack(node);
    node->setUnitTime(_unitTime);
}

void ActionObject::removeActionNode(ActionNode* node)
{
    if (node == nullptr)
        return;
    _actionNodeList.eraseObject(node);
}

void ActionObject::updateToFrameByTime(float time)
{
    _currentTime = time;
    for (ActionNode* node : _actionNodeList)
        node->updateActionToTimeLine(time);
}

bool ActionObject::hasLiveWidget() const
{
    for (ActionNode* node : _actionNodeList)
    {
        if (node->getActionNode() != nullptr)
            return true;
    }
    return false;
}

void ActionObject::play()
{
    // Ends the former run first, so that its actions do not go on beside the new ones.
    stop();
    ++_runCount;
    // The actions start from the widget's present state, so it has to be placed before they run.
    updateToFrameByTime(0.0f);
    for (ActionNode* node : _actionNodeList)
        node->playAction();
    _playing = true;
    if (_scheduler != nullptr)
    {
        _scheduler->schedule(tesmo::scheduleSelector(&ActionObject::simulationActionUpdate), this, 0.0f,
                             tesmo::kRepeatForever, 0.0f, false);
        _checkScheduled = true;
    }
}

void ActionObject::play(tesmo::CallFunc* func)
{
    // play leaves the call-function alone, so one set here also serves loops and later plays
    // without an argument.
    play();
    setCallFunc(func);
}

void ActionObject::setCallFunc(tesmo::CallFunc* func)
{
    if (func == _callFunc)
        return;
    if (func != nullptr)
        func->retain();
    if (_callFunc != nullptr)
        _callFunc->release();
    _callFunc = func;
}

void ActionObject::pause()
{
    _pause = true;
}

void ActionObject::stop()
{
    // Stopping does not execute the call-function, and the widgets stay where they are.
    for (ActionNode* node : _actionNodeList)
        node->stopAction();
    if (_scheduler != nullptr)
        _scheduler->unschedule(tesmo::scheduleSelector(&ActionObject::simulationActionUpdate), this);
    _checkScheduled = false;
    _pause = false;
    _playing = false;
}

void ActionObject::simulationActionUpdate(float /*dt*/)
{
    for (ActionNode* node : _actionNodeList)
    {
        // One unfinished node keeps the whole run going; without nodes the first check ends it.
        if (!node->isActionDoneOnce())
            return;
    }
    // The call-function may release the actions, and with them this object.
    tesmo::KeepAlive keepThis(this);
    // If the call-function replays, the count goes from, say, 3 to 4; if it stops, _checkScheduled
    // is false. Both are tested afterwards.
    const unsigned int run = _runCount;
    if (_callFunc != nullptr)
    {
        // The function may replace itself through setCallFunc, which releases it while it is still
        // executing.
        tesmo::KeepAlive keepFunc(_callFunc);
        _callFunc->execute();
    }
    // A call-function that stopped or replayed the object has decided what comes next.
    if (!_checkScheduled || _runCount != run)
        return;
    // Without a live widget a new run would end at once, every frame.
    if (_loop && hasLiveWidget())
    {
        play();
        return;
    }
    // A loop whose widgets have all died ends here too.
    if (_scheduler != nullptr)
        _scheduler->unschedule(tesmo::scheduleSelector(&ActionObject::simulationActionUpdate), this);
    _checkScheduled = false;
    _playing = false;
}

} // namespace studio
