#pragma once

#include "core/Map.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "platform/FileStampedEntries.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace studio::timeline
{

// Loads the timeline animations of node-tree files and keeps one per file, known by its resolved
// full path whatever the spelling of its name; callers get clones to run. Main thread only.
class ActionTimelineCache
{
public:
    static ActionTimelineCache* getInstance();
    static void destroyInstance();

    ActionTimelineCache() = default;
    ~ActionTimelineCache();
    ActionTimelineCache(const ActionTimelineCache&) = delete;
    ActionTimelineCache& operator=(const ActionTimelineCache&) = delete;

    // Registers the frame loaders.
    void init();
    // Empties the action cache; the loaders stay.
    void purge();
    void removeAction(const std::string& fileName);

    // A clone of the file's action, loaded first when not cached.
    ActionTimeline* createAction(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
    // The action cached under fileName, built from content on a miss. Empty content (a file that
    // could not be read) gives a new empty action that is not cached, so a later call reads the
    // file again; content that is no JSON gives an empty action that is cached.
    ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);

protected:
    Timeline* loadTimeline(const rapidjson::Value& json);

    Frame* loadVisibleFrame(const rapidjson::Value& json);
    Frame* loadPositionFrame(const rapidjson::Value& json);
    Frame* loadScaleFrame(const rapidjson::Value& json);
    Frame* loadRotationFrame(const rapidjson::Value& json);
    Frame* loadSkewFrame(const rapidjson::Value& json);
    Frame* loadRotationSkewFrame(const rapidjson::Value& json);
    Frame* loadAnchorPointFrame(const rapidjson::Value& json);
    Frame* loadInnerActionFrame(const rapidjson::Value& json);
    Frame* loadColorFrame(const rapidjson::Value& json);
    // Null (with a log line) when the value names a file outside the resource folders.
    Frame* loadTextureFrame(const rapidjson::Value& json);
    Frame* loadEventFrame(const rapidjson::Value& json);
    Frame* loadZOrderFrame(const rapidjson::Value& json);

private:
    using FrameLoader = std::function<Frame*(const rapidjson::Value&)>;

    ActionTimeline* buildAction(const std::string& content);
    static std::string actionKey(const std::string& fileName);
    // Forgets the actions whose files changed, after a purge; nodes running clones keep them.
    void forgetChangedFiles();

    std::unordered_map<std::string, FrameLoader> _frameLoaders;
    tesmo::Map<std::string, ActionTimeline*> _actions;
    tesmo::FileStampedEntries _stamps;
};

} // namespace studio::timeline
