#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "editor-support/studio/ActionObject.h"

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

namespace tesmo
{
class CallFunc;
}

namespace studio
{

class CsbLoader;
class stExpCsbNode;

// The UI animations of every layout read, filed by the layout's file name (without its folder):
// scripts play them by file and animation name.
class ActionManagerEx : public tesmo::Ref
{
public:
    static ActionManagerEx* getInstance();
    // Stops and releases every animation, then lets go of the manager; the next getInstance
    // makes a new one.
    static void destroyInstance();

    ActionManagerEx(const ActionManagerEx&) = delete;
    ActionManagerEx& operator=(const ActionManagerEx&) = delete;

    // Files the animations of a layout's "animation" section. A file keeps the list it was first
    // given while any of its widgets lives; once none does, a new list replaces it.
    void initWithDictionary(const char* jsonName, const rapidjson::Value& dictionary, tesmo::Ref* root);
    void initWithBinary(const char* file, tesmo::Ref* root, CsbLoader* loader, const stExpCsbNode* node);

    // The file name is looked up as given.
    ActionObject* getActionByName(const char* jsonName, const char* actionName);
    ActionObject* playActionByName(const char* jsonName, const char* actionName);
    ActionObject* playActionByName(const char* jsonName, const char* actionName, tesmo::CallFunc* func);
    // Stops and releases every animation.
    void releaseActions();

private:
    ActionManagerEx() = default;
    ~ActionManagerEx() override;

    void fileList(const char* path, tesmo::Vector<ActionObject*>&& list);

    std::unordered_map<std::string, tesmo::Vector<ActionObject*>> _actionDic;
};

} // namespace studio
