/*
 * Builds ActionTimelines from the "action" section of JSON files and keeps one per resolved path.
 * A request first drops actions whose files changed, then looks in the cache; on a miss the
 * content is parsed, each timeline picks a frame loader by its "frameType", and that loader turns
 * every frame description into a Frame. The loader table is filled by init, which must run before
 * loading, since a timeline without a matching loader is left out. The action map and the file
 * stamps share their keys, so a changed path leads straight to its action.
 */
#include "editor-support/studio/timeline/ActionTimelineCache.h"

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/timeline/AnchorPointFrame.h"
#include "editor-support/studio/timeline/ColorFrame.h"
#include "editor-support/studio/timeline/EventFrame.h"
#include "editor-support/studio/timeline/InnerActionFrame.h"
#include "editor-support/studio/timeline/JsonElements.h"
#include "editor-support/studio/timeline/NodeReader.h"
#include "editor-support/studio/timeline/PositionFrame.h"
#include "editor-support/studio/timeline/ResourceNames.h"
#include "editor-support/studio/timeline/RotationFrame.h"
#include "editor-support/studio/timeline/RotationSkewFrame.h"
#include "editor-support/studio/timeline/ScaleFrame.h"
#include "editor-support/studio/timeline/SkewFrame.h"
#include "editor-support/studio/timeline/TextureFrame.h"
#include "editor-support/studio/timeline/VisibleFrame.h"
#include "editor-support/studio/timeline/ZOrderFrame.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/SpriteFrameCache.h"

namespace studio::timeline
{

namespace
{

// Null until getInstance first runs and again after destroyInstance; unsynchronised, hence the
// main-thread rule.
ActionTimelineCache* s_sharedCache = nullptr;

const DictionaryHelper& json()
{
    return *DictionaryHelper::getInstance();
}

float floatAt(const rapidjson::Value& object, const char* key)
{
    return json().getFloatValue_json(object, key);
}

// Keeps only the low 8 bits of the integer: 255 stays 255, while 300 becomes 44 and -1 becomes
// 255.
uint8_t byteAt(const rapidjson::Value& object, const char* key)
{
    return static_cast<uint8_t>(json().getIntValue_json(object, key));
}

} // namespace

// Creates the cache on first use and registers the loaders before anyone can see it, so callers
// need no init of their own.
ActionTimelineCache* ActionTimelineCache::getInstance()
{
    if (s_sharedCache == nullptr)
    {
        s_sharedCache = new ActionTimelineCache();
        s_sharedCache->init();
    }
    return s_sharedCache;
}

// Pointers obtained from getInstance earlier are dead after this; the next getInstance starts
// again with an empty cache.
void ActionTimelineCache::destroyInstance()
{
    delete s_sharedCache;
    s_sharedCache = nullptr;
}

ActionTimelineCache::~ActionTimelineCache() = default;

void ActionTimelineCache::init()
{
    using Loader = Frame* (ActionTimelineCache::*)(const rapidjson::Value&);
    // The strings are the "frameType" values of the file format and need not match the class
    // names: "AnchorFrame" selects the anchor point loader. A new frame kind needs a row here, or
    // its timelines are dropped.
    const std::pair<const char*, Loader> loaders[] = {
        {"VisibleFrame", &ActionTimelineCache::loadVisibleFrame},
        {"PositionFrame", &ActionTimelineCache::loadPositionFrame},
        {"ScaleFrame", &ActionTimelineCache::loadScaleFrame},
        {"RotationFrame", &ActionTimelineCache::loadRotationFrame},
        {"SkewFrame", &ActionTimelineCache::loadSkewFrame},
        {"RotationSkewFrame", &ActionTimelineCache::loadRotationSkewFrame},
        {"AnchorFrame", &ActionTimelineCache::loadAnchorPointFrame},
        {"InnerActionFrame", &ActionTimelineCache::loadInnerActionFrame},
        {"ColorFrame", &ActionTimelineCache::loadColorFrame},
        {"TextureFrame", &ActionTimelineCache::loadTextureFrame},
        {"EventFrame", &ActionTimelineCache::loadEventFrame},
        {"ZOrderFrame", &ActionTimelineCache::loadZOrderFrame},
    };
    for (const auto& entry : loaders)
    {
        const Loader loader = entry.second;
        // The lambda stores this, so an entry works only for the cache that registered it; the
        // deleted copy operations keep the table from being copied to another. Running init again
        // overwrites the same entries.
        _frameLoaders[entry.first] = [this, loader](const rapidjson::Value& frame) { return (this->*loader)(frame); };
    }
}

// Actions and stamps go together, so that no stamp speaks for an action that is gone.
void ActionTimelineCache::purge()
{
    _actions.clear();
    _stamps.clear();
}

void ActionTimelineCache::forgetChangedFiles()
{
    // Each stamp was made under the action's own key, so the changed names can be erased from the
    // map as they are.
    for (const std::string& changed : _stamps.takeChanged())
        _actions.erase(changed);
}

std::string ActionTimelineCache::actionKey(const std::string& fileName)
{
    return tesmo::FileUtils::getInstance()->fullPathForFilename(fileName);
}

void ActionTimelineCache::removeAction(const std::string& fileName)
{
    _actions.erase(actionKey(fileName));
}

// The cached action serves as a template and is not run itself: playing binds timelines to nodes
// and moves the frame position, so each caller gets a clone with its own timelines.
ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName)
{
    forgetChangedFiles();
    // The cache is asked here first because loadAnimationActionWithFile reads the whole file
    // before its own lookup.
    ActionTimeline* action = _actions.at(actionKey(fileName));
    if (action == nullptr)
        action = loadAnimationActionWithFile(fileName);
    return action != nullptr ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName)
{
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    const std::string content = files->getStringFromFile(files->fullPathForFilename(fileName));
    return loadAnimationActionWithContent(fileName, content);
}

// Returns the cached action itself, not a clone, so changes made to it show in every later
// createAction for that file. On a hit the content passed in is ignored.
ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                   const std::string& content)
{
    const std::string key = actionKey(fileName);
    // Must come before the lookup, or an action built from the file's former content would be
    // returned.
    forgetChangedFiles();
    if (ActionTimeline* cached = _actions.at(key))
        return cached;
    ActionTimeline* action = buildAction(content);
    if (!content.empty())
    {
        _actions.insert(key, action);
        // The action depends on one file, its own, so the key is both the entry's name and the
        // only path to watch.
        _stamps.stamp(key, {key});
    }
    return action;
}

// Does not return null: unreadable or unparsable content gives the action as created, whose
// duration of 0 makes step do nothing.
ActionTimeline* ActionTimelineCache::buildAction(const std::string& content)
{
    ActionTimeline* action = ActionTimeline::create();
    rapidjson::Document document;
    if (content.empty() || !parseStudioJson(document, content.data(), content.size()))
        return action;
    const rapidjson::Value& description = json().getSubDictionary_json(document, "action");
    // The duration is in frames, not seconds: at the interval of 1/60 s and speed 1, a duration of
    // 120 plays for about two seconds.
    action->setDuration(json().getIntValue_json(description, "duration"));
    // A file without "speed" plays at normal rate; a fallback of 0 would freeze it on its first
    // frame.
    action->setTimeSpeed(json().getFloatValue_json(description, "speed", 1.0f));
    for (const rapidjson::Value& timeline : elementsOf(json().getSubDictionary_json(description, "timelines")))
        action->addTimeline(loadTimeline(timeline));
    return action;
}

// Gives null for a missing or unregistered "frameType"; addTimeline ignores null, so one unknown
// timeline does not cost the file its others.
Timeline* ActionTimelineCache::loadTimeline(const rapidjson::Value& description)
{
    const char* frameType = json().getStringValue_json(description, "frameType");
    if (frameType == nullptr)
        return nullptr;
    // Looked up once per timeline: all its frames are read by the same loader, so a timeline
    // cannot mix kinds.
    auto found = _frameLoaders.find(frameType);
    if (found == _frameLoaders.end())
        return nullptr;
    Timeline* timeline = Timeline::create();
    // Set before the timeline is handed to addTimeline, which files it under the tag it has at
    // that moment.
    timeline->setActionTag(json().getIntValue_json(description, "actionTag"));
    for (const rapidjson::Value& frameJson : elementsOf(json().getSubDictionary_json(description, "frames")))
    {
        Frame* frame = found->second(frameJson);
        // A texture frame whose path is refused comes back null; it is skipped and the remaining
        // frames still load.
        if (frame == nullptr)
            continue;
        // Index and tween flag belong to every kind of frame, so they are read here and the
        // loaders read only their own values.
        frame->setFrameIndex(static_cast<unsigned int>(json().getIntValue_json(frameJson, "frameIndex")));
        frame->setTween(json().getBooleanValue_json(frameJson, "tween"));
        timeline->addFrame(frame);
    }
    return timeline;
}

Frame* ActionTimelineCache::loadVisibleFrame(const rapidjson::Value& description)
{
    VisibleFrame* frame = VisibleFrame::create();
    frame->setVisible(json().getBooleanValue_json(description, "value"));
    return frame;
}

Frame* ActionTimelineCache::loadPositionFrame(const rapidjson::Value& description)
{
    PositionFrame* frame = PositionFrame::create();
    frame->setPosition(tesmo::Vec2(floatAt(description, "x"), floatAt(description, "y")));
    return frame;
}

Frame* ActionTimelineCache::loadScaleFrame(const rapidjson::Value& description)
{
    ScaleFrame* frame = ScaleFrame::create();
    frame->setScaleX(floatAt(description, "x"));
    frame->setScaleY(floatAt(description, "y"));
    return frame;
}

Frame* ActionTimelineCache::loadRotationFrame(const rapidjson::Value& description)
{
    RotationFrame* frame = RotationFrame::create();
    frame->setRotation(floatAt(description, "rotation"));
    return frame;
}

Frame* ActionTimelineCache::loadSkewFrame(const rapidjson::Value& description)
{
    SkewFrame* frame = SkewFrame::create();
    frame->setSkewX(floatAt(description, "x"));
    frame->setSkewY(floatAt(description, "y"));
    return frame;
}

Frame* ActionTimelineCache::loadRotationSkewFrame(const rapidjson::Value& description)
{
    RotationSkewFrame* frame = RotationSkewFrame::create();
    frame->setSkewX(floatAt(description, "x"));
    frame->setSkewY(floatAt(description, "y"));
    return frame;
}

Frame* ActionTimelineCache::loadAnchorPointFrame(const rapidjson::Value& description)
{
    AnchorPointFrame* frame = AnchorPointFrame::create();
    frame->setAnchorPoint(tesmo::Vec2(floatAt(description, "x"), floatAt(description, "y")));
    return frame;
}

Frame* ActionTimelineCache::loadInnerActionFrame(const rapidjson::Value& description)
{
    InnerActionFrame* frame = InnerActionFrame::create();
    frame->setInnerActionType(json().getIntValue_json(description, "innerActionType"));
    frame->setStartFrameIndex(json().getIntValue_json(description, "startFrame"));
    return frame;
}

Frame* ActionTimelineCache::loadColorFrame(const rapidjson::Value& description)
{
    ColorFrame* frame = ColorFrame::create();
    frame->setAlpha(byteAt(description, "alpha"));
    frame->setColor(
        tesmo::Color3B(byteAt(description, "red"), byteAt(description, "green"), byteAt(description, "blue")));
    return frame;
}

// The value is tried as a sprite frame name first and as a file path second, so a loaded sprite
// frame wins over a file of the same name.
Frame* ActionTimelineCache::loadTextureFrame(const rapidjson::Value& description)
{
    TextureFrame* frame = TextureFrame::create();
    const char* value = json().getStringValue_json(description, "value");
    // Without a value the frame is still kept, with its texture name left as created.
    if (value == nullptr || *value == '\0')
        return frame;
    if (tesmo::SpriteFrameCache::getInstance()->getSpriteFrameByName(value) != nullptr)
    {
        frame->setTextureName(value);
        return frame;
    }
    // The path depends on the NodeReader's JSON path at load time, and the cached action keeps the
    // result, so that path must be set before loading.
    const std::string path =
        allowedResourcePath(NodeReader::getInstance()->getJsonPath(), value, "ActionTimelineCache: texture frame");
    if (path.empty())
        return nullptr;
    frame->setTextureName(path);
    return frame;
}

Frame* ActionTimelineCache::loadEventFrame(const rapidjson::Value& description)
{
    EventFrame* frame = EventFrame::create();
    // A frame without a value stays in the timeline with its event name untouched.
    if (const char* value = json().getStringValue_json(description, "value"))
        frame->setEvent(value);
    return frame;
}

Frame* ActionTimelineCache::loadZOrderFrame(const rapidjson::Value& description)
{
    ZOrderFrame* frame = ZOrderFrame::create();
    frame->setZOrder(json().getIntValue_json(description, "value"));
    return frame;
}

} // namespace studio::timeline
