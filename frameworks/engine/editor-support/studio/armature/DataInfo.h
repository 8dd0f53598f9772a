#pragma once

#include "core/Ref.h"
#include "core/Timer.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace studio
{

// One asynchronous load: what the caller asked for and the file's bytes, read on its thread.
struct AsyncStruct
{
    enum ConfigType
    {
        Xml = 0,
        Json = 1,
        Binary = 2,
    };

    std::string filename;
    std::string fileContent;
    int configType = Xml;
    std::string baseFilePath;
    // Retained while the load runs; may be null.
    tesmo::Ref* target = nullptr;
    tesmo::ScheduleSelector selector = nullptr;
    bool autoLoadSpriteFile = false;
    std::string imagePath;
    std::string plistPath;
};

// One object a reader decoded, held (one reference) until the main thread registers it.
struct DecodedArmatureObject
{
    enum Kind
    {
        Armature,
        Animation,
        Texture,
    };

    Kind kind;
    std::string name;
    tesmo::Ref* object;
};

// One load in progress, on either path.
struct DataInfo
{
    DataInfo() = default;
    DataInfo(const DataInfo&) = delete;
    DataInfo& operator=(const DataInfo&) = delete;
    // Releases the decoded objects nobody registered.
    ~DataInfo();

    // Null for a load on the calling thread.
    std::unique_ptr<AsyncStruct> asyncStruct;
    // Sheet names the readers found on the loader thread, loaded on the main thread.
    std::deque<std::string> configFileQueue;
    // Every sheet name the file listed, so a name listed again is not read again.
    std::unordered_set<std::string> listedSheets;
    float contentScale = 0.0f;
    std::string filename;
    std::string baseFilePath;
    // The XML root's "version".
    float flashToolVersion = 0.0f;
    // The last armature's "version" (JSON and binary).
    float studioVersion = 0.0f;
    // An asynchronous load's objects in file order, registered by the main thread.
    std::vector<DecodedArmatureObject> decoded;
    // Why the file did not decode (nothing of it is loaded); empty when it did.
    std::string failure;
};

} // namespace studio
