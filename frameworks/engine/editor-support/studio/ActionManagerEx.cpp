/*
 * Keeps the UI animations read from layout files and plays them by name. Both readers, one for
 * JSON and one for binary, build a list of ActionObjects for a root widget and file it under the
 * bare file name. Playing looks up the file, then the action in its list. One shared manager holds
 * the map; it is created on first use, and destroying it stops the filed actions before letting
 * them go.
 */
#include "editor-support/studio/ActionManagerEx.h"

#include "editor-support/studio/ActionWidgetIndex.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/DictionaryHelper.h"

#include <algorithm>
#include <cstring>

namespace studio
{

namespace
{

// Null until the first getInstance and again after destroyInstance, so a later getInstance starts
// with an empty manager.
ActionManagerEx* s_sharedManager = nullptr;

// The part of the path after its last "/".
std::string fileKey(const char* path)
{
    // "ui/menu/main.json" gives "main.json", a path without a slash stays whole, and null gives an
    // empty key. Paths that differ only in their directories share one entry.
    const std::string text = path != nullptr ? path : "";
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

bool hasLiveWidget(const tesmo::Vector<ActionObject*>& list)
{
    // False for an empty list, so a file that was filed without actions is always replaced by its
    // next reading.
    return std::any_of(list.begin(), list.end(), [](const ActionObject* action) { return action->hasLiveWidget(); });
}

void stopAll(const tesmo::Vector<ActionObject*>& list)
{
    // A copy: a stop must not see the list change under it.
    const tesmo::Vector<ActionObject*> held = list;
    for (ActionObject* action : held)
        action->stop();
}

} // namespace

ActionManagerEx* ActionManagerEx::getInstance()
{
    if (s_sharedManager == nullptr)
        s_sharedManager = new ActionManagerEx();
    return s_sharedManager;
}

void ActionManagerEx::destroyInstance()
{
    ActionManagerEx* manager = s_sharedManager;
    if (manager == nullptr)
        return;
    // Cleared before the teardown, so that code reached from a stop does not get the manager that
    // is going away.
    s_sharedManager = nullptr;
    manager->releaseActions();
    manager->release();
}

ActionManagerEx::~ActionManagerEx()
{
    // After destroyInstance the map is already empty and this does nothing; it matters when the
    // manager is released by another route.
    releaseActions();
}

void ActionManagerEx::fileList(const char* path, tesmo::Vector<ActionObject*>&& list)
{
    const std::string key = fileKey(path);
    auto found = _actionDic.find(key);
    if (found == _actionDic.end())
    {
        _actionDic.emplace(key, std::move(list));
        return;
    }
    // While any widget of the earlier reading lives, that reading stays and the new list is
    // discarded.
    if (hasLiveWidget(found->second))
        return;
    // The widgets of the first reading have all died: the layout read again animates its new ones.
    tesmo::Vector<ActionObject*> old = std::move(found->second);
    // The new list is in place before the old actions are stopped, so a lookup made during a stop
    // finds the new ones.
    found->second = std::move(list);
    stopAll(old);
}

void ActionManagerEx::initWithDictionary(const char* jsonName, const rapidjson::Value& dictionary, tesmo::Ref* root)
{
    const DictionaryHelper& json = *DictionaryHelper::getInstance();
    const ActionWidgetIndex::Reading reading(root);
    tesmo::Vector<ActionObject*> list;
    // The count and the array come from the same key. With a count of zero the loop is skipped and
    // an empty list is still filed.
    const int count = json.getArrayCount_json(dictionary, "actionlist");
    const rapidjson::Value& actionList = json.getSubDictionary_json(dictionary, "actionlist");
    for (int i = 0; i < count; ++i)
    {
        auto* action = new ActionObject();
        action->autorelease();
        action->initWithDictionary(json.getSubDictionary_json(actionList, i), root);
        list.pushBack(action);
    }
    fileList(jsonName, std::move(list));
}

void ActionManagerEx::initWithBinary(const char* file, tesmo::Ref* root, CsbLoader* loader, const stExpCsbNode* node)
{
    const ActionWidgetIndex::Reading reading(root);
    tesmo::Vector<ActionObject*> list;
    const stExpCsbNode* actionList = nullptr;
    // Takes the first child with this name. The loop variable must stay a reference: its address
    // is used after the loop, and the address of a copy would dangle.
    for (const stExpCsbNode& child : csbChildren(node, loader))
    {
        if (csbNameIs(child, loader, "actionlist"))
        {
            actionList = &child;
            break;
        }
    }
    for (const stExpCsbNode& entry : csbChildren(actionList, loader))
    {
        auto* action = new ActionObject();
        action->autorelease();
        action->initWithBinary(loader, &entry, root);
        list.pushBack(action);
    }
    fileList(file, std::move(list));
}

ActionObject* ActionManagerEx::getActionByName(const char* jsonName, const char* actionName)
{
    if (jsonName == nullptr || actionName == nullptr)
        return nullptr;
    // The name is matched exactly against the filed key, without the directory stripping done when
    // filing, so callers pass "main.json" and not "ui/main.json".
    auto found = _actionDic.find(jsonName);
    if (found == _actionDic.end())
        return nullptr;
    // If two actions in a file share a name, the one read first is returned.
    for (ActionObject* action : found->second)
    {
        if (std::strcmp(action->getName(), actionName) == 0)
            return action;
    }
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName)
{
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action != nullptr)
        action->play();
    return action;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName, tesmo::CallFunc* func)
{
    ActionObject* action = getActionByName(jsonName, actionName);
    // When nothing is found, func is not passed on and will not be called through this manager;
    // the null result tells the caller so.
    if (action != nullptr)
        action->play(func);
    return action;
}

void ActionManagerEx::releaseActions()
{
    // Taken out first: a stop or a release may reach the manager again.
    auto lists = std::move(_actionDic);
    _actionDic.clear();
    // The local map keeps the actions referenced until the function ends, so none is freed by this
    // map while its list is still being stopped.
    for (auto& entry : lists)
        stopAll(entry.second);
}

} // namespace studio
